#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameMode.h"
#include "app/SharedObjects.h"
#include "app/time/Timer.h"
#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"
#include "gui/GuiList.h"
#include "gui/LayoutPrint.h"

class DishEngine;
class DrawLayer;
class IFileWindow;
class MapTool;
class MapToolTerrain;
class ModeShaderManager;
class Room;
class RoomGenerator;
class UndoStack;
class VoronoiPolygon;
class ZelCanvas;
class ZelGuiElement;
class ZelGuiGraphic;
class ZelGuiLabel;
class ZelGuiMenubar;
class ZelGuiShape;
class ZelGuiSlider;
class ZelParticleManager;
class ZelSprite;
class RoomMarker;

// The room editor: a room description edited by map tools while a dish
// without bodies shows the room built from it. Rooms are saved and loaded
// as level folders of the player's data ("levels/<name>/map.json" beside a
// "level.mc" made once from the template); a saved room with a "start"
// marker can be test-played and the editor comes back afterwards. Loads in
// 40 steps, one per update.
class MapEditWindow final : public GameMode {
 public:
  static constexpr int kLastLoadingStep = 39;
  static constexpr int kMaxFolderName = 32;
  // Level folder names: letters a-z or A-Z, 0-9, "-" and "_", 1 to
  // kMaxFolderName long. The name box types lower case; a folder the player
  // made by hand may have capitals.
  static bool IsLevelFolderName(const std::string& name);

  // It and its tools read the game's shared objects it is handed each time
  // they use one: the cursor (the tools' clicks, whether the GUI took the
  // mouse) and the application (a test play starts a game above the editor);
  // its dish is handed them too.
  explicit MapEditWindow(const SharedObjects& objects);
  ~MapEditWindow() override;

  // GameMode.
  void Build() override {}
  void Update() override;
  void End() override;
  void UpdateLoading() override;
  void Render() override;
  // The canvas takes the new size and the dish's kept drawing (the background
  // over the whole window, the room's cells) is made again at it.
  void OnResize(float width, float height) override;

  void UpdateMenu();
  void UpdateTools();

  // The room text written under a level folder of the player's data: the
  // path's folder is made when missing, and only then its "level.mc" from
  // the template. True when the room file was written.
  bool SaveLevel(const std::string& text, const std::string& path);
  // The text of "levels/" + path of the player's data; "" when missing.
  std::string LoadLevelText(const std::string& path) const;

  // Keeping the dish in step with the description, cheapest last.
  void Regenerate(std::optional<Vector2> size = std::nullopt);
  void UseRoom(std::unique_ptr<RoomGenerator> description);
  void RecomputeCells();
  void RefreshIslands();
  void RebuildDishRoom();
  void RefreshSprites();
  // New cell sprites for changed cell flags, their colours varied, drawn anew.
  void RefreshCellSprites();
  void UpdateItems();
  void InvalidateSprites();
  void VaryCellColours();

  // Lookups the tools share.
  bool IsInsideRoom(const Vector2& point, float margin) const;
  // The first site at the point (whole-number parts equal, radius 0) or
  // within the radius; -1 for none.
  int FindRoomPoint(const Vector2& point, float radius) const;
  VoronoiPolygon* FindCell(const Vector2& point, float radius) const;
  RoomMarker* FindNearestMarker(const Vector2& point) const;
  void UpdateHoverCell();
  VoronoiPolygon* CellOfSprite(const ZelSprite& sprite) const;
  Room* GetDishRoom() const;

  // Drawings of the tools and the editor.
  void DrawPointMarker(DrawLayer& layer, const Vector2& point, float radius) const;
  void DrawRoomPoints();
  void DrawHoveredCell();

  ZelCanvas* Zel() const;
  // The mouse on a layer of the canvas.
  Vector2 MouseOn(const std::string& layerName) const;
  // The markers tool's text box has the keyboard.
  bool TypingMarkerName() const;

  // The room description being edited, or none before the load; it is
  // replaced only through UseRoom and Regenerate, which rebuild the dish.
  RoomGenerator* Description() const { return room_.get(); }
  // The dish that shows the room built from the description.
  DishEngine* Dish() const { return dish_.get(); }
  // The elements the tools add their panels to.
  GuiList& Gui() { return gui_; }
  IFileWindow* FileWindow() const { return fileWindow_.get(); }
  // The undo steps: a copy of the description per edit.
  UndoStack& UndoSteps() { return *undo_; }

  // The description was edited in this update; the update records an undo
  // step for it, and the next one clears it and drops the saved state.
  bool Dirty() const { return dirty_; }
  void MarkDirty() { dirty_ = true; }
  // Ends the edits of an update: a dirty description is no longer saved.
  void SettleEdits();
  // The description is in "levels/<LevelFolder()>/map.json" as it stands.
  bool Saved() const { return saved_; }
  const std::string& LevelFolder() const { return levelFolder_; }
  // Writes the description to "levels/<name>/map.json"; true (and saved
  // under that folder) when written.
  bool SaveRoomAs(const std::string& name);
  // A line on screen for kMessageMs (and in the log): what became of a
  // save or a load the file window closed on.
  void ShowMessage(const std::string& text);
  static constexpr int kMessageMs = 5000;
  // The message on screen, or none before loading made its label.
  const ZelGuiLabel* Message() const { return message_; }

  ZelGuiMenubar* Toolbar() const { return toolbar_; }
  ZelGuiShape* ToolbarBack() const { return toolbarBack_; }
  // The button of a key ("terrain", "save", "test", ...), or none.
  ZelGuiGraphic* Button(const std::string& key) const;
  // A tool that makes its own button gives it its key.
  void SetButton(const std::string& key, ZelGuiGraphic* button) { buttons_[key] = button; }
  // The width and the height slider.
  const std::vector<ZelGuiSlider*>& SizeSliders() const { return sizeSliders_; }

  MapToolTerrain* TerrainTool() const { return terrainTool_; }
  MapTool* TileTool() const { return tileTool_; }
  MapTool* MarkersTool() const { return markersTool_; }
  MapTool* CurrentsTool() const { return currentsTool_; }
  MapTool* CreaturesTool() const { return creaturesTool_; }
  MapTool* ObjectsTool() const { return objectsTool_; }
  MapTool* StampsTool() const { return stampsTool_; }
  // The tool the toolbar (or the stamps button) chose, or none.
  MapTool* CurrentTool() const { return currentTool_; }
  void SetCurrentTool(MapTool* tool) { currentTool_ = tool; }
  // The cell under the mouse, or none; cleared whenever the cells are rebuilt.
  VoronoiPolygon* HoverCell() const { return hoverCell_; }
  // The game's shared objects the editor and its tools read.
  const SharedObjects& Objects() const { return objects_; }

 private:
  std::unique_ptr<IFileWindow> fileWindow_;
  std::unique_ptr<ModeShaderManager> shaderManager_;
  std::unique_ptr<ZelParticleManager> particles_;
  std::unique_ptr<DishEngine> dish_;
  GuiList gui_;
  ZelGuiMenubar* toolbar_ = nullptr;
  ZelGuiShape* toolbarBack_ = nullptr;
  std::map<std::string, ZelGuiGraphic*> buttons_;
  LayoutPrint layout_{"map editor"};
  std::vector<MapTool*> tools_;
  MapToolTerrain* terrainTool_ = nullptr;
  MapTool* tileTool_ = nullptr;
  MapTool* markersTool_ = nullptr;
  MapTool* currentsTool_ = nullptr;
  MapTool* creaturesTool_ = nullptr;
  MapTool* objectsTool_ = nullptr;
  MapTool* stampsTool_ = nullptr;
  ZelGuiMenubar* fileBar_ = nullptr;
  ZelGuiMenubar* fileMenu_ = nullptr;
  ZelGuiMenubar* editBar_ = nullptr;
  ZelGuiMenubar* sizeBar_ = nullptr;
  std::vector<ZelGuiSlider*> sizeSliders_;  // width first
  Vector2 defaultSize_{24, 24};
  std::unique_ptr<RoomGenerator> room_;
  bool dirty_ = false;
  bool saved_ = false;
  bool fileWindowOpen_ = false;
  std::string levelFolder_;
  ZelGuiLabel* message_ = nullptr;
  Timer messageTimer_;
  std::unique_ptr<UndoStack> undo_;
  VoronoiPolygon* hoverCell_ = nullptr;
  MapTool* currentTool_ = nullptr;
  ZelColor background_;
  bool fileMenuOpen_ = false;
  std::optional<bool> wallsShown_;   // the walls the "enclosed" button shows
  std::unique_ptr<Room> builtRoom_;  // the room the dish holds
  std::vector<std::unique_ptr<MapTool>> ownedTools_;
  std::map<const ZelGuiElement*, MapTool*> toolOfButton_;
  std::vector<std::unique_ptr<ZelGuiElement>> owned_;
  template <class T>
  T* Own(std::unique_ptr<T> element) {
    T* raw = element.get();
    owned_.push_back(std::move(element));
    return raw;
  }

  ZelGuiGraphic* MakeButton(const std::string& key, const std::string& icon);
  void AddToolButton(const std::string& key, const std::string& icon, const std::string& title, const std::string& text,
                     std::unique_ptr<MapTool> tool);
  void AddMenuItem(ZelGuiMenubar& bar, const std::string& key, const std::string& icon, int side,
                   const std::string& title, const std::string& text);
  void BuildSizeBar();
  void BuildCamera();
  // The view jumps to the middle of a room of that many cells, at the
  // zoom a new room is shown at, the player's panning dropped.
  void FrameRoom(const Vector2& cells);
  void KeepBuiltRoom(std::unique_ptr<Room> built);
  void TakeFileResult();
  // Where the buttons, the tool strip and the room stand on screen.
  void PrintLayout(ZelCanvas& canvas);
  void UpdateFileMenu();
  void UpdateUndoButtons();
  void UpdateSizeSliders();
  bool Clicked(const std::string& key) const;
  void SetEnabled(const std::string& key, bool enabled, float disabledAlpha);
  void RecordStep();
  void UseStep(const std::string& which);
  const SharedObjects& objects_;
};

// The map editor being used, or none (the creatures tool reads it).
MapEditWindow* CurrentMapEditor();
