#pragma once
#include <string>

#include "app/AppState.h"
#include "geometry/Vector2.h"
#include "geometry/Vector3.h"

class Biobit;
class DrawLayer;
class Ganglion;
class ZelSprite;

// The drawing of one ganglion: glow, frame, hex background, highlighted
// tiles and loose ends, connection and synapse lines with their type icons,
// and every biobit as its cell graphic tinted by its activity. The flat
// miniature a creature carries leaves out everything but the background, the
// lines (four times as wide) and the base layers of the cell graphics.

// Loads the icons, frame, loose end, hexagon and glow once.
void LoadBrainGraphics();
// The whole ganglion at the position, turned by the angle (degrees) and
// scaled, its highlighted tiles breathing with the pulses. A null ganglion
// is reported; a paused brain draws nothing.
void DrawGanglion(DrawLayer* layer, Ganglion* ganglion, const Vector2& position, float angle, float scale, bool flat,
                  PulseReads pulses = {});
// Highlighted tiles (breathing with the fast pulse), loose ends on the ports
// and marked tiles.
void DrawGanglionTiles(DrawLayer& layer, Ganglion& ganglion, const PulseTimers& pulses);
// Connection lines, synapse lines and icons, then the biobits.
void DrawGanglionBiobits(bool flat, Ganglion& ganglion, DrawLayer& layer);
// The half of a connection from `from` to the midpoint, and for a synapse
// kind ("Excite", "Inhibit", "Modulate") its icon at the midpoint in the
// layer's colour; any other kind draws no icon.
void DrawHalfConnection(const Vector2& from, DrawLayer& layer, const Vector2& to, int neuriteType,
                        const std::string& kind, float growth, float thickness, float strength, bool flat);
// One biobit at p: its cell graphic in the activity colour, its text (its
// voltage while V is held) and its light-sensitivity icon.
void DrawBiobit(Biobit& biobit, DrawLayer& layer, const Vector2& p, const Vector3& colour, float growth, bool flat);
// The cell graphic of that name from "gfx/cells/", loaded on first use and
// cached; null (remembered) when it cannot be made. Only a plain file name
// is looked up: names come from creature documents and scripts.
ZelSprite* GetCellGraphic(const std::string& name);

// The icon scale for a synapse strength: 0.75 up to 0.25, 1 at 1, 1.5 from
// 2.5, linear between; 1 for a strength that is not a number.
float SynapseIconScale(float strength);
// The activity colour's share for a biobit: 0 at -80 mV, 1 at -10 mV; dark
// for ghost and ablated cells and for axon tiles a spike is not passing
// while the axon is not simulated.
float BiobitActivity(const Biobit& biobit);

// Drops the loaded graphics and the cell-graphic cache (after the data root
// or the graphics backend changed).
void ResetBrainGraphics();
