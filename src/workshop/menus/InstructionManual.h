#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/modals/DraggablePanel.h"
#include "gui/GuiList.h"
#include "gui/LayoutPrint.h"
#include "gui/widgets/ZelGuiCheckbox.h"
#include "workshop/WorkshopPanels.h"

class GifPopout;
struct SharedObjects;

// A page of the pattern book or a manual's cover: entries (a manual's name
// bar over its animated preview) and decorations shown only on a large page.
class PageWithEntries : public ZelGuiShape {
 public:
  // The manual's entry on this page; returns its title bar.
  ZelGuiShape* Build(const std::string& name);
  void SetLarge();
  void SetSmall();
  void Update(ZelCanvas& canvas) override;
  void DrawAll(DrawLayer& layer) override;

  // The book lays its entries out in a grid; on a small page they stand as
  // a column of name bars without their previews.
  void PlaceInGrid(ZelGuiShape* bar, const Vector2& at);

  GuiList entries;
  bool small = false;
  GuiList extras;

 private:
  void LayOutGrid();
  std::vector<std::pair<ZelGuiShape*, Vector2>> grid_;  // bars and their large-page places
};

// The "open on start:" box, bound to the setting "open_patterns_on_start".
class OpenOnStartBox : public ZelGuiCheckbox {
 public:
  // Reads and writes open_patterns_on_start in the settings of `objects`.
  explicit OpenOnStartBox(const SharedObjects& objects) : objects_(objects) {}
  void Build(int y);
  void Update(ZelCanvas& canvas) override;
  void DrawAll(DrawLayer& layer) override;

 private:
  const SharedObjects& objects_;
};

// A draggable panel that shows one page at a time: the pattern book (every
// manual as an entry, four to a page) or one manual (a cover and its step
// images), paged with arrow strips, the arrow keys or the wheel, with a
// minimised mode and a GIF popout beside the pages that have one.
class InstructionManual : public DraggablePanel {
 public:
  // A manual's description may ask for at most this many steps.
  static constexpr int kMaxSteps = 200;

  // Its popouts and its open-on-start box read the game's shared objects
  // it is handed.
  explicit InstructionManual(const SharedObjects& objects);
  ~InstructionManual() override;

  // The pattern book, hidden. Without manuals it has one empty page.
  static std::unique_ptr<InstructionManual> Build(GuiList* guiList, const SharedObjects& objects);
  // A manual from its folder, or none (ERROR line) without a usable "steps".
  static std::unique_ptr<InstructionManual> LoadManual(const std::string& name, const SharedObjects& objects);
  static std::unique_ptr<InstructionManual> Create(std::vector<std::unique_ptr<ZelGuiElement>> pages, GuiList* guiList,
                                                   const SharedObjects& objects);

  void ShowPage(int n);
  void Update(ZelCanvas& canvas) override;
  void DrawAll(DrawLayer& layer) override;
  void Minimize();
  void Maximize();
  // Too tall for the window at full size, it takes its minimised form, and
  // its full size again once the window has room (unless the player chose).
  void FitHeight(float height) override;

  static std::string BaseName(const std::string& name);
  static std::string GifPathFor(const std::string& name);
  // The manual names, read once from "manuals/scripts.txt".
  static const std::vector<std::string>& EnsureManualList();
  // Forgets the list (tests change the data).
  static void ForgetManualList();
  // What a manual's description asks for: its step count (0 when missing,
  // not a number, not finite or above kMaxSteps) and, per page, the key
  // naming its popout's GIF and the popout's title.
  struct Description {
    int steps = 0;
    std::map<int, std::string> popoutKeys;
    std::map<int, std::string> popoutTitles;
  };
  static Description ReadDescription(std::string_view text);
  // A page index from a description's key: leading spaces and one sign, then
  // digits up to the first other character ("7a" 7, "a7" 0).
  static int PageIndexFromKey(const std::string& key);

  ZelGuiShape* previousButton = nullptr;
  ZelGuiShape* nextButton = nullptr;
  ZelGuiShape* minimizeButton = nullptr;
  std::vector<ZelGuiElement*> pages;
  int currentPage = 0;
  bool minimized = false;
  std::map<int, std::string> popoutPaths;
  std::map<std::string, std::unique_ptr<GifPopout>> popoutCache;
  GifPopout* popout = nullptr;
  std::map<int, std::string> popoutTitles;
  std::string clickedTag;
  OpenOnStartBox* openOnStart = nullptr;

 private:
  void SetStripColours(ZelGuiShape* strip, bool enabled);
  void SetMinimized(bool on);
  bool minimizedToFit_ = false;
  float fullHeight_ = 0;  // last measured at full size
  std::vector<std::unique_ptr<ZelGuiElement>> ownedPages_;
  const SharedObjects& objects_;
  LayoutPrint layout_{"help panel"};  // the entries of the page shown
};

// A manual or the pattern book as the navigation menu holds it.
class ManualHelpPanel : public IHelpPanel {
 public:
  explicit ManualHelpPanel(std::unique_ptr<InstructionManual> manual) : manual_(std::move(manual)) {}

  void Update(ZelCanvas& canvas) override;
  void Draw(ZelCanvas& canvas, const std::string& layerName) override;
  bool IsShown() const override;
  float Alpha() const override;
  void ShowNow() override;
  void HideNow() override;
  Vector2 Position() const override;
  void SetPosition(const Vector2& at) override;
  std::string ChosenPattern() const override;
  void ClearChosenPattern() override;
  std::string Name() const override;
  void FitInto(const PanelBox& area) override;
  PanelBox Extent() override { return manual_->Extent(); }

  InstructionManual* Manual() { return manual_.get(); }

 private:
  std::unique_ptr<InstructionManual> manual_;
};
