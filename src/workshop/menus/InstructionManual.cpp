/*
 * Builds and runs the draggable panel that serves both as the pattern book and as a single manual.
 * Build and LoadManual each prepare a list of pages and hand it to Create, which makes the frame,
 * the arrow strips and the minimise button. ShowPage then lays everything out around the current
 * page, and minimising goes through it too. Update turns clicks, keys and the wheel into calls to
 * those methods and leaves a clicked entry's name in clickedTag, which ManualHelpPanel passes on.
 * The list of manual names lives in the shared app state, not in a panel.
 */
#include "workshop/menus/InstructionManual.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "app/AppState.h"
#include "app/Cursor.h"
#include "app/FontNames.h"
#include "app/Log.h"
#include "app/Options.h"
#include "app/files/ScriptFiles.h"
#include "app/SharedObjects.h"
#include "gui/GuiInput.h"
#include "gui/ZelCanvas.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiGif.h"
#include "gui/widgets/ZelGuiGraphic.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/files/Files.h"
#include "platform/data/Json.h"
#include "platform/KeyCodes.h"
#include "platform/data/Numbers.h"
#include "render/sprites/GraphicSprite.h"
#include "workshop/panels/GifPopout.h"
#include "workshop/menus/MenuItems.h"

namespace {

const ZelColor kPageColour = ZelColor::NewHex(0x244047);   // RGB bytes 36, 64, 71
const ZelColor kStripColour = ZelColor::NewHex(0x325963);  // RGB bytes 50, 89, 99
const ZelColor kDark = ZelColor::NewHex(0x0A0A0A);
const ZelColor kLight = ZelColor::NewHex(0xCACACA);
// The full-size panel: a 40 wide strip, the 500 wide page and another 40 wide strip.
constexpr float kWidth = 580;
constexpr float kPageHeight = 550;
constexpr float kOpenOnStartAbove = 24;  // its distance from the page's bottom

// Entry places on a book page: two columns, two rows.
constexpr float kEntryX[4] = {34, 266, 34, 266};
constexpr float kEntryY[4] = {16, 16, 278, 278};

// The manuals' list file, read on first need.
struct ManualListFile {
  static constexpr SharedSlot kSlot = SharedSlot::kManualList;
  std::vector<std::string> list;
  // Kept apart from the list itself, so that a list that was read and came out empty is not read
  // again.
  bool read = false;
};

std::vector<std::string>& ManualList() { return appState->Owned<ManualListFile>().list; }
bool& ManualListRead() { return appState->Owned<ManualListFile>().read; }

std::unique_ptr<PageWithEntries> NewPage() {
  auto page = std::make_unique<PageWithEntries>();
  page->Init(0, 0, 500, static_cast<int>(kPageHeight), 0);
  page->colour = kPageColour;
  return page;
}

// The label goes into the page's extras, which a small page does not draw. The caller still has to
// give it a parent and a place.
ZelGuiLabel* PageLabel(PageWithEntries& page, const std::string& text, const std::string& font) {
  auto* label = page.Make<ZelGuiLabel>();
  label->Init(text, font, 0, 0);
  label->colour = kLight;
  label->centred = true;
  page.extras.push_back(label);
  return label;
}

// Changes the RGB and keeps the alpha the element has now. Null is accepted, because a panel or
// button may have no icon.
void Recolour(ZelGuiElement* element, const ZelColor& colour) {
  if (element == nullptr) return;
  const float alpha = element->colour.alpha;
  element->colour = colour;
  element->colour.alpha = alpha;
  // A picture is drawn in its sprite's colour: the element's own colour
  // would leave an icon white on every ground.
  if (auto* graphic = dynamic_cast<ZelGuiGraphic*>(element); graphic != nullptr && graphic->sprite) {
    graphic->sprite->color.SetRgb(colour.rgb);
  }
}

void Turn(ZelGuiElement* icon, float degrees) {
  // The graphic turns its sprite when drawn.
  if (auto* graphic = dynamic_cast<ZelGuiGraphic*>(icon); graphic != nullptr) graphic->rotation = degrees;
}

}  // namespace

// --- PageWithEntries -------------------------------------------------------

ZelGuiShape* PageWithEntries::Build(const std::string& name) {
  const std::string preview = InstructionManual::GifPathFor(name);
  Log("GIF FILE : " + preview + " from folder " + name);
  auto* bar = Make<ZelGuiShape>();
  bar->Init(0, 0, 200, 30, 0);
  bar->colour = kDark;
  auto* caption = bar->Make<ZelGuiLabel>();
  caption->Init(InstructionManual::BaseName(name), FontName::kBold, 0, 0);
  caption->colour = kLight;
  bar->SetLabel(caption);
  bar->AddButton(true);
  // The bar and its picture carry the same full name, so a click on either chooses the same
  // manual.
  bar->tag = name;
  entries.push_back(bar);
  auto* gif = Make<ZelGuiGif>();
  gif->Init(preview, 0, 0, false);
  // The picture hangs from its bar, not from the page. LayOutGrid finds the picture of a bar by
  // this parent.
  gif->SetParent(bar, -1, 3, 0);
  gif->AddButton(true);
  gif->tag = name;
  entries.push_back(gif);
  // The bar has no parent yet: the caller attaches it to the page and places it.
  return bar;
}

void PageWithEntries::SetLarge() {
  small = false;
  size = {500, 550};
  // Leaves room for the left arrow strip, which is hidden while the panel is minimised; the small
  // page therefore starts at 0.
  position.x = 40;
  LayOutGrid();
}

void PageWithEntries::SetSmall() {
  small = true;
  size = {200, 250};
  position.x = 0;
  LayOutGrid();
}

// Bars registered here are moved when the page changes size. A manual's cover does not register
// its bar, so that entry keeps its place and its preview on a small page.
void PageWithEntries::PlaceInGrid(ZelGuiShape* bar, const Vector2& at) {
  grid_.emplace_back(bar, at);
  LayOutGrid();
}

void PageWithEntries::LayOutGrid() {
  // A small page is as wide as one bar: the grid would spill out of it.
  constexpr float kColumnTop = 16, kColumnStep = 38;
  for (size_t i = 0; i < grid_.size(); ++i) {
    auto [bar, at] = grid_[i];
    // Four bars on a small page stand at y 16, 54, 92 and 130. Each is 30 high, so the last ends
    // at 160, inside the page's 250.
    bar->position = small ? Vector2(0, kColumnTop + kColumnStep * static_cast<float>(i)) : at;
    for (ZelGuiElement* e : entries) {
      // The entries hold bars and pictures alike. A bar's own parent is the page, so this leaves
      // just the picture hanging from the bar.
      if (e->Parent() != bar) continue;
      if (small) {
        e->HideNow();
      } else {
        e->ShowNow();
      }
    }
  }
}

void PageWithEntries::Update(ZelCanvas& canvas) {
  ZelGuiShape::Update(canvas);
  UpdateGuiList(canvas, extras);
  UpdateGuiList(canvas, entries);
}

void PageWithEntries::DrawAll(DrawLayer& layer) {
  ZelGuiShape::DrawAll(layer);
  if (!small) {
    for (ZelGuiElement* e : extras) e->DrawAll(layer);
  }
  for (ZelGuiElement* e : entries) e->DrawAll(layer);
}

// --- OpenOnStartBox --------------------------------------------------------

void OpenOnStartBox::Build(int y) {
  Init(65, y);
  SetBoxSize(10);
  centred = true;
  auto* caption = Make<ZelGuiLabel>();
  caption->Init("open on start:", FontName::kSmall, 35, 0);
  caption->colour = ZelColor{0.9f, 0.9f, 0.9f, 1};
  caption->SetParent(this, 0, 2, 0);
  caption->centred = true;
  extra = caption;
}

void OpenOnStartBox::Update(ZelCanvas& canvas) {
  ZelGuiCheckbox::Update(canvas);
  Options* settings = objects_.options;
  if (settings == nullptr) return;
  // The player's change has to be stored before the setting is read back below, or the old value
  // would undo the tick at once. Reading it back each update also makes the box follow a change
  // made elsewhere.
  if (toggled) {
    settings->SetBool("open_patterns_on_start", checked, false);
    settings->Save();
  }
  checked = settings->GetBool("open_patterns_on_start");
}

void OpenOnStartBox::DrawAll(DrawLayer& layer) { ZelGuiCheckbox::DrawAll(layer); }

// --- InstructionManual -----------------------------------------------------

InstructionManual::InstructionManual(const SharedObjects& objects) : objects_(objects) {}

// Defined here, where GifPopout is a complete type: the header merely declares it, and popoutCache
// has to destroy its popouts.
InstructionManual::~InstructionManual() = default;

// Removes each slash, not just a last one: "walker/" gives "walker" and "a/b/" gives "ab".
std::string InstructionManual::BaseName(const std::string& name) {
  std::string base = name;
  std::erase(base, '/');
  return base;
}

// The name is expected to bring its own closing slash: "walker/" gives
// "manuals/walker/walker.gif".
std::string InstructionManual::GifPathFor(const std::string& name) {
  return "manuals/" + name + BaseName(name) + ".gif";
}

// Returns a reference to the shared list, which ForgetManualList empties, so callers should not
// hold on to it.
const std::vector<std::string>& InstructionManual::EnsureManualList() {
  if (!ManualListRead()) {
    ManualList() = ListScriptFiles("manuals", "/");
    ManualListRead() = true;
  }
  return ManualList();
}

void InstructionManual::ForgetManualList() {
  ManualList().clear();
  ManualListRead() = false;
}

int InstructionManual::PageIndexFromKey(const std::string& key) {
  const std::string text = key.substr(0, 63);
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Stops the value at 2147483648, one above the largest int, so that a long key cannot overflow
    // and the lowest negative int can still be reached. The clamp below then turns "99999999999"
    // into 2147483647.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX + int64_t{1});
  }
  return static_cast<int>(std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

std::unique_ptr<InstructionManual> InstructionManual::Build(GuiList* guiList, const SharedObjects& objects) {
  const std::vector<std::string>& names = EnsureManualList();
  auto box = std::make_unique<OpenOnStartBox>(objects);
  box->Build(static_cast<int>(kPageHeight - kOpenOnStartAbove));
  std::vector<std::unique_ptr<ZelGuiElement>> pages;
  PageWithEntries* page = nullptr;
  for (size_t i = 0; i < names.size(); ++i) {
    // A new page starts at each fourth name: nine names give pages of 4, 4 and 1. Name 5, counted
    // from 0, lands on the second page in place 1, at (266, 16).
    if (i % 4 == 0) {
      auto fresh = NewPage();
      fresh->HideNow();
      page = fresh.get();
      pages.push_back(std::move(fresh));
    }
    ZelGuiShape* bar = page->Build(names[i]);
    bar->SetParent(page, -1, -1, 0);
    page->PlaceInGrid(bar, {kEntryX[i % 4], kEntryY[i % 4]});
  }
  // No manuals: one empty page keeps paging and the title sound.
  if (pages.empty()) pages.push_back(NewPage());
  auto book = Create(std::move(pages), guiList, objects);
  // The box must be in place before ShowPage, which moves it along with the page's bottom edge.
  book->openOnStart = book->Adopt(std::move(box));
  book->openOnStart->SetParent(book.get(), 2, 3, 0);
  book->children.push_back(book->openOnStart);
  book->ShowPage(0);
  // The book shows no minimise button, but Enter and FitHeight can still minimise it.
  book->minimizeButton->HideNow();
  book->HideNow();
  return book;
}

// Text that does not parse, or is not an object, gives an empty description with 0 steps, which
// LoadManual refuses.
InstructionManual::Description InstructionManual::ReadDescription(std::string_view text) {
  Description out;
  const Json::ParseResult parsed = Json::Parse(text);
  if (!parsed.Ok() || !parsed.value.is_object()) return out;
  const double value = Json::GetNumber(parsed.value, "steps", 0.0);
  // A count above the limit is dropped, not cut down: 200 is kept, 201 leaves 0 steps. Negative
  // counts become 0.
  if (std::isfinite(value) && value <= kMaxSteps) out.steps = std::max(0, ToIntChecked(value));
  if (const Json::Value* pops = Json::GetObject(parsed.value, "gifPopoutPages")) {
    for (const auto& [key, title] : pops->items()) {
      const int page = PageIndexFromKey(key);
      // The key is kept as written because it is part of the GIF's file name, while the number
      // says which page it belongs to. Keys such as "7" and "7a" both mean page 7, and the one
      // read later replaces the other.
      out.popoutKeys[page] = key;
      out.popoutTitles[page] = title.is_string() ? title.get<std::string>() : Json::Serialize(title);
    }
  }
  return out;
}

std::unique_ptr<InstructionManual> InstructionManual::LoadManual(const std::string& name,
                                                                 const SharedObjects& objects) {
  EnsureManualList();
  const std::string base = BaseName(name);
  // The common start of the manual's files. For "walker/" it is "manuals/walker/walker", followed
  // by ".json", by "_1.png" for the first step or by "_3.gif" for the popout with key "3".
  const std::string folder = "manuals/" + name + base;
  const std::optional<std::string> text = Files::LoadText(folder + ".json");
  const Description description = ReadDescription(text ? *text : "");
  const int steps = description.steps;
  std::map<int, std::string> paths;
  for (const auto& [page, key] : description.popoutKeys) paths[page] = folder + "_" + key + ".gif";
  std::map<int, std::string> titles = description.popoutTitles;
  if (steps < 1) {
    Log("ERROR: manual '" + name + "' does not contain a json with 'steps' value for max page count");
    return nullptr;
  }
  std::vector<std::unique_ptr<ZelGuiElement>> pages;
  auto cover = NewPage();
  ZelGuiLabel* how = PageLabel(*cover, "HOW TO BUILD:", FontName::kBold);
  how->SetParent(cover.get(), 2, 2, 0);
  how->position = {0, -160};
  ZelGuiLabel* keys = PageLabel(*cover, "[ ARROW KEYS ] or [ MOUSE WHEEL ] to turn pages.", FontName::kSmall);
  keys->SetParent(cover.get(), 2, 4, -105);
  ZelGuiLabel* enter = PageLabel(*cover, "[ ENTER ] to minimize/maximize.", FontName::kSmall);
  enter->SetParent(keys, 2, 4, 20);
  ZelGuiShape* entry = cover->Build(name);
  entry->SetParent(cover.get(), 2, 2, 0);
  entry->centred = true;
  entry->position = {0, -100};
  pages.push_back(std::move(cover));
  // The cover is page 0, so step i is also page i and a popout key names the step it stands
  // beside. Five steps make six pages.
  for (int i = 1; i <= steps; ++i) {
    auto step = std::make_unique<ZelGuiGraphic>();
    step->Init(folder + "_" + std::to_string(i) + ".png", 0, 0, 1.0f);
    pages.push_back(std::move(step));
  }
  auto manual = Create(std::move(pages), nullptr, objects);
  // Create has set the book's title, and ShowPage writes the title into the header and looks up
  // the popout. These fields therefore have to be filled between the two calls.
  manual->title = base;
  manual->popoutPaths = std::move(paths);
  manual->popoutTitles = std::move(titles);
  manual->ShowPage(0);
  return manual;
}

std::unique_ptr<InstructionManual> InstructionManual::Create(std::vector<std::unique_ptr<ZelGuiElement>> pages,
                                                             GuiList* guiList, const SharedObjects& objects) {
  auto manual = std::make_unique<InstructionManual>(objects);
  InstructionManual& m = *manual;
  m.DraggablePanel::Init(100, 110, static_cast<int>(kWidth), 24, 0, guiList);
  m.BuildHeader("Manual", "icon_book", 0.7f);
  m.title = "Patterns";
  auto strip = [&m](float x, int modeX, float degrees) {
    auto* s = m.Make<ZelGuiShape>();
    // The height of 10 does not last: ShowPage stretches the strip to the height of the page.
    s->Init(static_cast<int>(x), 24, 40, 10, 0);
    s->colour = kStripColour;
    auto* arrow = s->Make<ZelGuiGraphic>();
    arrow->Init("gfx/menus/icon_arrow.png", 0, 0, 1.0f);
    s->SetIcon(arrow);
    Turn(arrow, degrees);
    s->SetParent(&m, modeX, -1, 0);
    s->AddButton(true);
    m.children.push_back(s);
    return s;
  };
  // The arrow picture points down; a positive turn is counter-clockwise on screen.
  m.previousButton = strip(40, 0, -90);
  // A picture pointing down, turned a quarter clockwise, points left; turned the other way, it
  // points right.
  m.nextButton = strip(-40, 3, 90);
  m.minimizeButton = m.Make<ZelGuiShape>();
  m.minimizeButton->Init(-54, 0, 108, 28, 0);
  m.minimizeButton->colour = kDark;
  auto* arrow = m.minimizeButton->Make<ZelGuiGraphic>();
  arrow->Init("gfx/menus/icon_arrow.png", 0, 0, 1.0f);
  m.minimizeButton->SetIcon(arrow);
  m.minimizeButton->SetParent(m.underline, 2, -1, 0);
  m.minimizeButton->AddButton(true);
  m.children.push_back(m.minimizeButton);
  for (auto& page : pages) {
    // Hovered answers false for an element without a button, so the page needs one for Update to
    // notice the pointer and accept the wheel.
    page->AddButton(false);
    page->Button()->passive = true;
    page->SetParent(&m, -1, 3, 0);
    page->position.x = 40;
    page->HideNow();
    m.children.push_back(page.get());
    m.pages.push_back(page.get());
  }
  // The children and pages lists hold plain pointers. Moving the vector does not move the pages
  // themselves, so those pointers stay good for as long as the panel owns them.
  m.ownedPages_ = std::move(pages);
  return manual;
}

// A disabled strip and its arrow both take the page's colour, so the strip seems to vanish while
// keeping its size.
void InstructionManual::SetStripColours(ZelGuiShape* strip, bool enabled) {
  strip->Button()->enabled = enabled;
  Recolour(strip, enabled ? kStripColour : kPageColour);
  Recolour(strip->icon, enabled ? kLight : kPageColour);
}

// Out-of-range numbers are clamped, so paging past either end stays on that end. Calling it with
// the current page lays the panel out again, which SetMinimized relies on.
void InstructionManual::ShowPage(int n) {
  if (pages.empty()) return;
  pages[std::clamp(currentPage, 0, static_cast<int>(pages.size()) - 1)]->HideNow();
  currentPage = std::clamp(n, 0, static_cast<int>(pages.size()) - 1);
  ZelGuiElement* page = pages[currentPage];
  page->ShowNow();
  if (auto* image = dynamic_cast<ZelGuiGraphic*>(page)) {
    image->SetScale(minimized ? 0.4f : 1.0f);
    // The new scale has to reach the image's size here, because the panel's width, the underline
    // and the strips below are all taken from it.
    image->RefreshSize();
    image->position.x = minimized ? 0 : 40;
  } else if (auto* entries = dynamic_cast<PageWithEntries*>(page)) {
    if (minimized) {
      entries->SetSmall();
    } else {
      entries->SetLarge();
    }
  }
  size.x = minimized ? page->size.x : kWidth;
  underline->size.x = size.x;
  underline->position.y = page->size.y;
  // The box keeps to the page's bottom, small or large.
  if (openOnStart != nullptr) openOnStart->position.y = page->size.y - kOpenOnStartAbove;

  const std::string count = "(" + std::to_string(currentPage + 1) + "/" + std::to_string(pages.size()) + ")";
  Log("manual '" + title + "' page " + count);
  std::string shownName = title;
  if (!shownName.empty()) shownName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shownName[0])));
  if (label != nullptr) {
    label->SetText(minimized ? count : shownName + " " + count);
    label->MeasureSize();
    // Keeps the icon 30 left of the centred text: for a label 100 wide it sits at -80. The label
    // must have been measured first.
    if (icon != nullptr) icon->position.x = -(label->size.x / 2) - 30;
  }

  if (auto found = popoutPaths.find(currentPage); found != popoutPaths.end()) {
    auto& cached = popoutCache[found->second];
    // Popouts are built on the first visit to their page and kept by path. The popout field is a
    // plain pointer into this cache, which stays the owner.
    if (!cached) cached = GifPopout::Build(false, found->second, popoutTitles[currentPage], objects_);
    popout = cached.get();
    popout->ShowNow();
    const Vector2 at = GetTopLeft();
    popout->position = {at.x - popout->size.x, at.y};
    // The popout stands left of the panel if it fits. With the panel at x 100 and a popout 240
    // wide it would start at -140, so it goes to the right edge instead, at 680 for a full-size
    // panel.
    if (popout->position.x < 1) popout->position.x = at.x + size.x;
  } else if (popout != nullptr) {
    popout->HideNow();
  }

  for (ZelGuiShape* strip : {previousButton, nextButton}) {
    strip->size.y = page->size.y;
    // Both strips are switched on first and the ends switched off afterwards, so a single page
    // ends with both off.
    SetStripColours(strip, true);
  }
  if (currentPage == 0) SetStripColours(previousButton, false);
  if (currentPage == static_cast<int>(pages.size()) - 1) SetStripColours(nextButton, false);
}

void InstructionManual::Minimize() { SetMinimized(true); }

void InstructionManual::Maximize() { SetMinimized(false); }

void InstructionManual::SetMinimized(bool on) {
  for (ZelGuiShape* strip : {previousButton, nextButton}) {
    if (on) {
      strip->HideNow();
    } else {
      strip->ShowNow();
    }
  }
  // Minimised, the panel turns light with dark writing.
  const ZelColor& ground = on ? kLight : kDark;
  const ZelColor& ink = on ? kDark : kLight;
  for (ZelGuiElement* e : {static_cast<ZelGuiElement*>(this), static_cast<ZelGuiElement*>(underline),
                           static_cast<ZelGuiElement*>(minimizeButton)}) {
    Recolour(e, ground);
  }
  for (ZelGuiElement* e : {static_cast<ZelGuiElement*>(label), icon, closeButton->icon, minimizeButton->icon}) {
    Recolour(e, ink);
  }
  // The close button loses its ground when minimised, leaving its dark icon on the light panel.
  closeButton->colour.alpha = on ? 0 : 1;
  Turn(minimizeButton->icon, on ? 180 : 0);
  // Must be set before ShowPage, which picks the page's scale, the panel's width and the header
  // text by it.
  minimized = on;
  ShowPage(currentPage);
}

void InstructionManual::FitHeight(float height) {
  if (!minimized) {
    // Measured at full size alone, since the minimised panel is smaller. With a full height of
    // 600, an area of 500 minimises the panel, and a later area of 640 brings it back.
    fullHeight_ = Extent().Height();
    if (fullHeight_ > height) {
      Minimize();
      minimizedToFit_ = true;
    }
  } else if (minimizedToFit_ && fullHeight_ <= height) {
    Maximize();
    minimizedToFit_ = false;
  }
}

void InstructionManual::Update(ZelCanvas& canvas) {
  if (popout != nullptr) {
    popout->Update(canvas);
    // The popout is let go once it is hidden and has faded out. It stays in the cache for the next
    // visit.
    if (!popout->IsShown() && popout->OwnAlpha() <= 0) popout = nullptr;
  }
  DraggablePanel::Update(canvas);
  // Taken before the input is handled, so the entries checked further down belong to the page the
  // player clicked on, even if ShowPage turns to another one in between.
  ZelGuiElement* page = pages.empty() ? nullptr : pages[currentPage];
  if (IsShown()) {
    if (Clicked(minimizeButton) || GuiKeyHit("", KeyCode::kEnter) > 0) {
      if (minimized) {
        Maximize();
      } else {
        Minimize();
      }
      // From here on the size is the player's choice, so FitHeight will not restore it by itself.
      minimizedToFit_ = false;
    }
    const int wheel = Hovered(page) ? GuiWheel() : 0;
    // Later checks override earlier ones: with Left and Right both hit, the panel goes forward. A
    // turn of the wheel moves one page, however large it is.
    int delta = 0;
    if (Clicked(previousButton)) delta = -1;
    if (GuiKeyHit("", KeyCode::kLeft) > 0) delta = -1;
    if (wheel > 0) delta = -1;
    if (Clicked(nextButton)) delta = 1;
    if (GuiKeyHit("", KeyCode::kRight) > 0) delta = 1;
    if (wheel < 0) delta = 1;
    if (delta != 0) {
      ShowPage(currentPage + delta);
      MarkGuiBusy();
    }
    // A choice lasts until the next update of a shown panel, so it has to be read right after this
    // one.
    clickedTag.clear();
    if (auto* entries = dynamic_cast<PageWithEntries*>(page)) {
      for (ZelGuiElement* e : entries->entries) {
        if (Clicked(e)) clickedTag = e->tag;
        auto* bar = dynamic_cast<ZelGuiShape*>(e);
        if (bar != nullptr && bar->label != nullptr) layout_.Note(e->tag, *e, canvas);  // the bar, not its picture
      }
    }
  }
  if (Hovered(page) || Hovered(previousButton) || Hovered(nextButton) || Hovered(minimizeButton)) MarkGuiBusy();
}

void InstructionManual::DrawAll(DrawLayer& layer) {
  DraggablePanel::DrawAll(layer);
  if (popout != nullptr) popout->DrawAll(layer);
}

// --- ManualHelpPanel ---------------------------------------------------------

void ManualHelpPanel::Update(ZelCanvas& canvas) { manual_->Update(canvas); }

void ManualHelpPanel::Draw(ZelCanvas& canvas, const std::string& layerName) {
  if (DrawLayer* layer = canvas.FindLayer(layerName)) manual_->DrawAll(*layer);
}

bool ManualHelpPanel::IsShown() const { return manual_->IsShown(); }

float ManualHelpPanel::Alpha() const { return manual_->GetAlpha(); }

void ManualHelpPanel::ShowNow() { manual_->ShowNow(); }

void ManualHelpPanel::HideNow() {
  manual_->HideNow();
  // The popout is not a child of the panel, so hiding the panel alone would leave it on screen.
  if (manual_->popout != nullptr) manual_->popout->HideNow();
}

Vector2 ManualHelpPanel::Position() const { return manual_->position; }

void ManualHelpPanel::SetPosition(const Vector2& at) { manual_->position = at; }

std::string ManualHelpPanel::ChosenPattern() const { return manual_->clickedTag; }

void ManualHelpPanel::ClearChosenPattern() { manual_->clickedTag.clear(); }

void ManualHelpPanel::FitInto(const PanelBox& area) {
  // The height comes first, because minimising changes the size that then has to be kept inside.
  manual_->FitHeight(area.Height());
  manual_->KeepInside(area);
}

std::string ManualHelpPanel::Name() const { return manual_->title; }
