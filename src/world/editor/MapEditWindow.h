#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameMode.h"
#include "geometry/Vector2.h"
#include "geometry/ZelColor.h"
#include "gui/GuiList.h"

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
  // Level folder names: a-z, 0-9, "-" and "_", 1 to kMaxFolderName long.
  static bool IsLevelFolderName(const std::string& name);

  MapEditWindow();
  ~MapEditWindow() override;

  // GameMode.
  void Build() override {}
  void Update() override;
  void End() override;
  void UpdateLoading() override;
  void Render() override;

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

  std::unique_ptr<IFileWindow> fileWindow;
  std::unique_ptr<ModeShaderManager> shaderManager;
  std::unique_ptr<ZelParticleManager> particles;
  std::unique_ptr<DishEngine> dish;
  GuiList gui;
  ZelGuiMenubar* toolbar = nullptr;
  ZelGuiShape* toolbarBack = nullptr;
  std::map<std::string, ZelGuiGraphic*> buttons;
  std::vector<MapTool*> tools;
  MapToolTerrain* terrainTool = nullptr;
  MapTool* tileTool = nullptr;
  MapTool* markersTool = nullptr;
  MapTool* currentsTool = nullptr;
  MapTool* creaturesTool = nullptr;
  MapTool* objectsTool = nullptr;
  MapTool* stampsTool = nullptr;
  ZelGuiMenubar* fileBar = nullptr;
  ZelGuiMenubar* fileMenu = nullptr;
  ZelGuiMenubar* editBar = nullptr;
  ZelGuiMenubar* sizeBar = nullptr;
  std::vector<ZelGuiSlider*> sizeSliders;  // width first
  Vector2 defaultSize{24, 24};
  std::unique_ptr<RoomGenerator> room;
  bool dirty = false;
  bool saved = false;
  bool fileWindowOpen = false;
  std::string levelFolder;
  std::unique_ptr<UndoStack> undo;
  VoronoiPolygon* hoverCell = nullptr;
  MapTool* currentTool = nullptr;
  ZelColor background;
  bool fileMenuOpen = false;

 private:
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
  void KeepBuiltRoom(std::unique_ptr<Room> built);
  void TakeFileResult();
  void UpdateFileMenu();
  void UpdateUndoButtons();
  void UpdateSizeSliders();
  bool Clicked(const std::string& key) const;
  void SetEnabled(const std::string& key, bool enabled, float disabledAlpha);
  void RecordStep();
  void UseStep(const std::string& which);
};

// The map editor being used, or none (the creatures tool reads it).
MapEditWindow* CurrentMapEditor();
