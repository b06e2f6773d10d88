#pragma once
#include <string>
#include <vector>

class ZelCanvas;
class ZelGuiElement;

// A GUI list: elements in update and draw order (not owned).
using GuiList = std::vector<ZelGuiElement*>;

// Update(canvas) of every element in list order.
void UpdateGuiList(ZelCanvas& canvas, const GuiList& list);
// DrawAll of every element in list order on its own layer, or on the layer
// named `layerName` when its own name is empty. An element whose layer the
// canvas lacks is skipped with a console line.
void DrawGuiList(const std::string& layerName, ZelCanvas& canvas, const GuiList& list);

// The labels (and graphics) drawn after all other GUI of the frame.
void AddTopLabel(ZelGuiElement* label, bool atFront);
// DrawGuiList of the top labels, then the list is emptied.
void DrawTopLabels(ZelCanvas& canvas, const std::string& layerName);
void ClearTopLabels();
// The current top labels (tests).
const GuiList& TopLabels();
