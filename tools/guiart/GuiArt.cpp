// Draws the panel pictures and menu icons of the GUI as PNG files:
//   gfx/unsheeted/menupanels/save_panel.png      the panel behind file dialogs
//   gfx/unsheeted/menupanels/save_panel_bar.png  the bar behind the name box
//   gfx/menus/icon_trash.png                     the trash button's icon
//   gfx/menus/icon_close.png                     a close icon
//   gfx/menus/icon_parts, icon_items, icon_senses, icon_aesthetics, icon_muscles
//                                                the body editor's categories
//   gfx/menus/icon_paintbrush, icon_lights, icon_rainbow
//                                                its paint menu and white swatch
//   gfx/menus/icon_record, icon_stop_square, icon_folder
//                                                the activity recorder's buttons
//   gfx/menus/icon_arrow                         a downward arrow (panels turn it)
//   manuals/basics/basics_1.png, basics_2.png    the first manual's step pages, their words
//                                                in the game's baked fonts
// the brain editor's tabs and icons (BrainEditorArt.cpp), the HUD's pictures
// (HudArt.cpp), the room editor's icons and the reef tileset's shell tile
// (MapEditorArt.cpp), the neuron panels' icons (NeuronPanelArt.cpp) and the
// workshop's menu icons (WorkshopMenuArt.cpp).
// Shapes are signed distance fields with one pixel of smoothing.
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "BakedFont.h"
#include "BrainEditorArt.h"
#include "HudArt.h"
#include "MapEditorArt.h"
#include "NeuronPanelArt.h"
#include "WorkshopMenuArt.h"
#include "Picture.h"

namespace {

using namespace guiart;

constexpr Rgba kFrame{0.56f, 0.60f, 0.66f, 1};
constexpr Rgba kBody{0.07f, 0.10f, 0.15f, 0.96f};
constexpr Rgba kBand{0.12f, 0.17f, 0.25f, 1};
constexpr Rgba kWhite{1, 1, 1, 1};

bool SavePanel(const std::string& root) {
  Picture p(760, 440);
  const float cx = 380, cy = 220;
  p.Fill(RoundRect(cx, cy, 378, 218, 22), kFrame);
  p.Fill(RoundRect(cx, cy, 374, 214, 19), kBody);
  // A lighter band behind the title area and one behind the buttons.
  p.Fill(RoundRect(cx, 60, 350, 38, 14), kBand);
  p.Fill(RoundRect(cx, 373, 350, 38, 14), kBand);
  return p.Save(root + "gfx/unsheeted/menupanels/save_panel.png");
}

bool SavePanelBar(const std::string& root) {
  Picture p(440, 52);
  p.Fill(RoundRect(220, 26, 218, 24, 10), kFrame);
  p.Fill(RoundRect(220, 26, 215, 21, 8), Rgba{0.93f, 0.94f, 0.96f, 1});
  return p.Save(root + "gfx/unsheeted/menupanels/save_panel_bar.png");
}

bool TrashIcon(const std::string& root) {
  Picture p(32, 32);
  p.Fill(RoundRect(16, 8, 11, 2, 1), kWhite);  // lid
  p.Fill(RoundRect(16, 5, 4, 2, 1), kWhite);   // handle
  auto can = RoundRect(16, 19, 8, 10, 2);
  auto slots = [](float x, float y) {
    float d = 1e9f;
    for (float sx : {12.0f, 16.0f, 20.0f}) d = std::min(d, RoundRect(sx, 19, 1, 6, 1)(x, y));
    return d;
  };
  p.Fill(Cut(can, slots), kWhite);
  return p.Save(root + "gfx/menus/icon_trash.png");
}

bool CloseIcon(const std::string& root) {
  Picture p(32, 32);
  auto a = Segment(8, 8, 24, 24, 2.5f);
  auto b = Segment(24, 8, 8, 24, 2.5f);
  p.Fill([=](float x, float y) { return std::min(a(x, y), b(x, y)); }, kWhite);
  return p.Save(root + "gfx/menus/icon_close.png");
}

constexpr Rgba kMuscleRedDark{0.65f, 0.18f, 0.18f, 1};

// The recorder's buttons and the paging arrow, white: their owners tint them.
bool RecorderIcons(const std::string& root) {
  Picture record(32, 32);
  record.Fill(Circle(16, 16, 9), kWhite);
  Picture stop(32, 32);
  stop.Fill(RoundRect(16, 16, 9, 9, 2), kWhite);
  Picture folder(24, 24);
  folder.Fill(Union(RoundRect(12, 14, 9, 6.5f, 1.5f), RoundRect(7.5f, 7.5f, 4.5f, 2.5f, 1)), kWhite);
  Picture arrow(24, 16);
  arrow.Fill(Shape({{4, 4}, {20, 4}, {12, 13}}), kWhite);
  return record.Save(root + "gfx/menus/icon_record.png") && stop.Save(root + "gfx/menus/icon_stop_square.png") &&
         folder.Save(root + "gfx/menus/icon_folder.png") && arrow.Save(root + "gfx/menus/icon_arrow.png");
}

// The first manual's two steps on the page colour: a core, then a limb
// and a muscle along it; each page says in words what its picture shows.
bool BasicsManualPages(const std::string& root) {
  constexpr Rgba kPage{36 / 255.0f, 64 / 255.0f, 71 / 255.0f, 1};
  constexpr Rgba kAccent{232 / 255.0f, 171 / 255.0f, 49 / 255.0f, 1};
  constexpr Rgba kLine{202 / 255.0f, 202 / 255.0f, 202 / 255.0f, 1};
  bakedfont::Font body, heading;
  if (!bakedfont::LoadFont(root, "rawengulk_small", body) || !bakedfont::LoadFont(root, "rawengulk_bold", heading)) {
    std::fprintf(stderr, "guiart: could not read the fonts for the manual pages\n");
    return false;
  }
  const struct {
    const char* title;
    const char* text;
  } words[] = {
      {"STEP 1: THE CORE",
       "Every creature starts as a core. It cannot swim alone: open the Basic category at the bottom left "
       "and drop a fin onto the core."},
      {"STEP 2: A MUSCLE",
       "Open the Muscles category and swipe across the red diamonds of the fin to make a muscle. In the "
       "brain view, paint a pacemaker and drag from it to the motor neuron of the muscle: the muscle now "
       "pulls on every beat."},
  };
  auto write = [](Picture& p, const bakedfont::Font& font, int y, const std::string& text, Rgba colour) {
    int line = y;
    for (const std::string& row : bakedfont::Wrap(font, text, 420)) {
      bakedfont::DrawText(font, 40, line, row, [&](int x, int yy, float a) { p.Plot(x, yy, colour, a); });
      line += font.lineHeight + 4;
    }
  };
  bool ok = true;
  for (int step = 1; step <= 2; ++step) {
    Picture p(500, 550);
    p.Fill(RoundRect(250, 275, 250, 275, 0), kPage);
    p.Fill(Circle(180, 275, 60), kAccent);
    p.Fill(Circle(180, 275, 48), kPage);
    if (step == 2) {
      p.Fill(Segment(240, 275, 420, 210, 14), kLine);
      p.Fill(Segment(250, 300, 410, 245, 4), kMuscleRedDark);
    }
    write(p, heading, 40, words[step - 1].title, kAccent);
    write(p, body, 390, words[step - 1].text, kLine);
    ok = ok && p.Save(root + "manuals/basics/basics_" + std::to_string(step) + ".png");
  }
  return ok;
}

constexpr Rgba kMuscleRed{0.9f, 0.2f, 0.2f, 1};
constexpr Rgba kGlowBlue{0.45f, 0.75f, 1.0f, 1};

// Basic: a limb of two rounded segments on a round base.
bool PartsIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Circle(14, 34, 8), kWhite);
  p.Fill(Union(Segment(16, 32, 28, 18, 4), Segment(28, 18, 40, 12, 3)), kWhite);
  return p.Save(root + "gfx/menus/icon_parts.png");
}

// Organs: a round organ with its opening.
bool ItemsIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Cut(Circle(24, 24, 15), Circle(24, 24, 6)), kWhite);
  p.Fill(RoundRect(24, 8, 5, 4, 2), kWhite);
  return p.Save(root + "gfx/menus/icon_items.png");
}

// Senses: an eye.
bool SensesIcon(const std::string& root) {
  Picture p(48, 48);
  auto lid = [](float x, float y) { return std::max(Circle(24, 38, 22)(x, y), Circle(24, 10, 22)(x, y)); };
  p.Fill(Cut(lid, Circle(24, 24, 7)), kWhite);
  p.Fill(Circle(24, 24, 4), kWhite);
  return p.Save(root + "gfx/menus/icon_senses.png");
}

// Decoration: a flower of five petals around an open centre, unlike the
// other categories' single shapes and the paging arrow.
bool AestheticsIcon(const std::string& root) {
  Picture p(48, 48);
  auto flower = [](float x, float y) {
    float d = 1e9f;
    for (int i = 0; i < 5; ++i) {
      const float a = -1.5708f + i * 1.2566f;
      d = std::min(d, Circle(24 + 11 * std::cos(a), 25 + 11 * std::sin(a), 7.5f)(x, y));
    }
    return d;
  };
  p.Fill(Cut(flower, Circle(24, 25, 5)), kWhite);
  p.Fill(Circle(24, 25, 3), kWhite);
  return p.Save(root + "gfx/menus/icon_aesthetics.png");
}

// Muscles: a strand between two red diamonds.
bool MusclesIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Segment(12, 34, 36, 14, 2.5f), kWhite);
  auto diamond = [](float cx, float cy, float r) {
    return [=](float x, float y) { return (std::fabs(x - cx) + std::fabs(y - cy) - r) * 0.7071f; };
  };
  p.Fill(diamond(12, 34, 8), kMuscleRed);
  p.Fill(diamond(36, 14, 8), kMuscleRed);
  return p.Save(root + "gfx/menus/icon_muscles.png");
}

bool PaintbrushIcon(const std::string& root) {
  Picture p(48, 48);
  p.Fill(Segment(36, 8, 22, 26, 3), kWhite);                      // handle
  p.Fill(RoundRect(20, 28, 5, 5, 2), Rgba{0.7f, 0.7f, 0.7f, 1});  // ferrule
  p.Fill(Union(Circle(14, 36, 6), Segment(14, 36, 8, 42, 3)), Rgba{0.68f, 0.17f, 0.09f, 1});
  return p.Save(root + "gfx/menus/icon_paintbrush.png");
}

bool LightsIcon(const std::string& root) {
  Picture p(48, 48);
  for (const auto& [x, y, r] : {std::tuple{16.0f, 30.0f, 7.0f}, {32.0f, 18.0f, 9.0f}, {33.0f, 36.0f, 4.0f}}) {
    p.Fill(Circle(x, y, r + 3), Rgba{kGlowBlue.r, kGlowBlue.g, kGlowBlue.b, 0.35f});
    p.Fill(Circle(x, y, r), kGlowBlue);
    p.Fill(Circle(x, y, r * 0.4f), kWhite);
  }
  return p.Save(root + "gfx/menus/icon_lights.png");
}

// The white swatch stands for the creature's animated body paint.
bool RainbowIcon(const std::string& root) {
  Picture p(40, 40);
  const Rgba bands[] = {{0.93f, 0.26f, 0.26f, 1}, {0.98f, 0.6f, 0.15f, 1}, {0.95f, 0.88f, 0.3f, 1},
                        {0.36f, 0.75f, 0.32f, 1}, {0.25f, 0.5f, 0.9f, 1},  {0.55f, 0.3f, 0.75f, 1}};
  float r = 17.0f;
  for (const Rgba& band : bands) {
    p.Fill(Arc(20, 26, r, 1.5f, true), band);
    r -= 3.0f;
  }
  return p.Save(root + "gfx/menus/icon_rainbow.png");
}

bool BodyEditorIcons(const std::string& root) {
  return PartsIcon(root) && ItemsIcon(root) && SensesIcon(root) && AestheticsIcon(root) && MusclesIcon(root) &&
         PaintbrushIcon(root) && LightsIcon(root) && RainbowIcon(root);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: guiart <data folder>\n");
    return 2;
  }
  std::string root = argv[1];
  if (!root.empty() && root.back() != '/') root += '/';
  const bool ok = SavePanel(root) && SavePanelBar(root) && TrashIcon(root) && CloseIcon(root) && RecorderIcons(root) &&
                  BasicsManualPages(root) && BodyEditorIcons(root) && DrawBrainEditorArt(root) && DrawHudArt(root) &&
                  DrawMapEditorArt(root) && DrawNeuronPanelArt(root) && DrawWorkshopMenuArt(root);
  if (!ok) std::fprintf(stderr, "guiart: could not write the pictures\n");
  return ok ? 0 : 1;
}
