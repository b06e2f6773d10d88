/*
 * Builds a slider out of menubar items: each value gets an invisible round item, and notchItems
 * and notchValues run in parallel so that an index found in one is valid in the other. Init must
 * come first, then BuildNotches or BuildArt creates the items, dots, track pieces and end caps.
 * Update lets the menubar handle its input, then shows the filled or empty version of each art
 * piece according to the selected value. Pointer, wheel and program changes all end in a selected
 * item, from which GetValue reads the number.
 */
#include "gui/widgets/ZelGuiSlider.h"

#include <algorithm>
#include <cmath>

#include "app/FontNames.h"
#include "app/TextUtils.h"
#include "geometry/svg/SVG.h"
#include "gui/InterfaceStyle.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiSVG.h"
#include "gui/widgets/ZelGuiTooltip.h"
#include "platform/data/Numbers.h"
#include "render/sprites/PolySprite.h"
#include "render/sprites/SpritesFromSvg.h"

namespace {
// The first four characters of the number's text ("0.16", "114.").
std::string NotchTag(float v) { return NumberText(static_cast<double>(v)).substr(0, 4); }

bool EndsWithPercent(const std::string& s) { return !s.empty() && s.back() == '%'; }
}  // namespace

ZelGuiSlider::ZelGuiSlider(SliderArtReads reads) : reads_(reads) {}
ZelGuiSlider::~ZelGuiSlider() = default;

ZelGuiSlider* ZelGuiSlider::Init(int x, int y, int w, int h, GuiList* list) {
  ZelGuiMenubar::Init(x, y, w, h, list);
  colour = ZelColor(0, 0, 0, 0.9f);
  selectionColour = ZelColor(0, 0, 0, 0);
  highlightShape = 1;
  tooltipWidth = 95;
  Button()->sounds.on = false;
  Button()->highlight = false;
  return this;
}

// Two straight ramps meet at middle, so the halves may have different steps. With low 0, middle 1,
// high 4 and includeLow, n is 6 and the values are 0, 0.3333, 0.6667, 1, 2, 3, 4. Without
// includeLow, n is 7 and k starts at 1: still seven values, but t goes from 3/7 to 4/7 and middle
// itself is not among them.
void ZelGuiSlider::BuildNotches(float low, float middle, float high, const std::string& captionText, bool horizontal,
                                bool includeLow) {
  const int n = includeLow ? 6 : 7;
  std::vector<float> values;
  for (int k = includeLow ? 0 : 1; k <= n; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(n);
    float v;
    if (t <= 0) {
      v = low;
    } else if (t < 0.5f) {
      v = low + 2 * t * (middle - low);
    } else if (t == 0.5f) {
      v = middle;
    } else if (t < 1) {
      v = middle + 2 * (t - 0.5f) * (high - middle);
    } else {
      v = high;
    }
    values.push_back(SnapToDecimals(4, v));
  }
  BuildArt(values, captionText, horizontal);
}

// Only the first sprite is kept; the rest go when the vector does. The element is made after both
// checks, so a null result leaves nothing behind. It joins no list, which is why Update and Draw
// must handle the pieces themselves.
ZelGuiSVG* ZelGuiSlider::MakeArtPiece(const SVG* drawing) {
  if (drawing == nullptr) return nullptr;
  std::vector<std::unique_ptr<PolySprite>> sprites = SpritesFromSvg(drawing, 1, "");
  if (sprites.empty()) return nullptr;
  std::shared_ptr<PolySprite> first = std::move(sprites.front());
  ZelGuiSVG* piece = Make<ZelGuiSVG>();
  piece->InitFromSvg(first, 0, 0);
  return piece;
}

void ZelGuiSlider::BuildArt(const std::vector<float>& values, std::string captionText, bool horizontal) {
  if (EndsWithPercent(captionText)) {
    percentLabels = true;
    captionText.pop_back();
  }
  // A size set beforehand wins; otherwise the items are squares of the slider's shorter side.
  if (!itemSize) {
    const float m = std::min(size.x, size.y);
    itemSize = Vector2{m, m};
  }
  const int side = horizontal ? 0 : 1;

  if (showLabel && !captionText.empty()) {
    ZelGuiLabel* caption = Make<ZelGuiLabel>();
    caption->Init(captionText, FontName::kSmall, 0, 0);
    SetLabel(caption);
    const float labelWidth = caption->size.x;
    // The tooltip only ever widens: a caption 100 wide gives 116, one 60 wide leaves the 95 from
    // Init.
    tooltipWidth = static_cast<int>(std::trunc(std::max(static_cast<float>(tooltipWidth), labelWidth + 16)));
    caption->colour = InterfaceStyle::sliderCaptionColour;
    caption->SetMargin(0);
    caption->centred = true;
    if (horizontal) {
      // Reserves a strip for the caption ahead of the first notch, at least 82 wide. A caption 50
      // wide gets 82 and is centred at x 41.
      spacing = static_cast<int>(std::trunc(std::max(82.0f, labelWidth + 16)));
      caption->SetAnchor(-1, 2, 0);
      caption->position = {static_cast<float>(spacing) * 0.5f, 0};
    } else {
      caption->SetAnchor(2, -1, 0);
      caption->position = {0, 20};
    }
  } else {
    spacing = 2;
  }

  const int count = static_cast<int>(values.size());
  const float itemY = itemSize->y;
  for (int i = 0; i < count; ++i) {
    const float v = values[static_cast<size_t>(i)];
    const std::string text = percentLabels ? FormatPercent(v) : NotchTag(v);

    ZelGuiShape* item = Make<ZelGuiShape>();
    const int s = static_cast<int>(std::trunc(itemY));
    // The item takes part in hover and selection, while its body stays undrawn because of the zero
    // alpha.
    item->Init(0, 0, s, s, 1);
    item->colour.alpha = 0;
    // The caption text goes along with the item only when no label shows it.
    AddItem(item, side, text, showLabel ? std::string() : captionText);
    item->tag = NotchTag(v);
    if (ZelGuiTooltip* tip = GetLastTooltip(); tip != nullptr && tip->GetFirstLine() != nullptr) {
      tip->GetFirstLine()->colour = InterfaceStyle::sliderCaptionColour;
    }

    // Dots grow from the first notch to the last.
    const int d = static_cast<int>(
        std::trunc((static_cast<float>(i + 1) / static_cast<float>(count + 1) * 0.35f + 0.4f) * itemY));
    // Both dots share one size and place; flag tells Update which of them is the filled one. With
    // 7 notches and an item height of 40 the diameter runs from 17 at the first notch to 28 at the
    // last.
    for (bool filled : {false, true}) {
      ZelGuiShape* dot = Make<ZelGuiShape>();
      dot->Init(0, 0, d, d, 1);
      dot->colour = filled ? InterfaceStyle::sliderFilledDotColour : InterfaceStyle::sliderEmptyDotColour;
      dot->flag = filled;
      dot->SetParent(item, 2, 2, 0);
      dot->centred = true;
      notchArt.push_back(dot);
    }

    // The first notch has no track pieces. If either drawing is absent, the slider keeps its dots
    // and goes without a track.
    if (i > 0 && reads_.Empty() != nullptr && reads_.Fill() != nullptr) {
      ZelGuiSVG* last = nullptr;
      for (bool filled : {false, true}) {
        ZelGuiSVG* piece = MakeArtPiece(filled ? reads_.Fill() : reads_.Empty());
        if (piece == nullptr) continue;
        const ZelColor& c = filled ? InterfaceStyle::sliderFilledTrackColour : InterfaceStyle::sliderEmptyTrackColour;
        piece->colour = c;
        piece->sprite->color = c;
        piece->flag = filled;
        piece->centred = true;
        if (horizontal) {
          piece->SetParent(item, 0, 2, 0);
          piece->position.x = piece->size.x;
        } else {
          piece->SetParent(item, 2, 4, 0);
          piece->sprite->Rotate(-90);
        }
        notchArt.push_back(piece);
        last = piece;
      }
      // Empty and filled piece lie on the same spot, so the later one, normally the filled, starts
      // hidden until Update picks between them.
      if (last != nullptr) last->HideNow();
    }

    notchItems.push_back(item);
    notchValues.push_back(v);
    if (GetSelected() == nullptr) SetSelectedQuietly(item);
    // The caption gap applies to the first item only; the following ones are added without
    // spacing.
    spacing = 0;
  }

  // This spacing serves the size fit alone and is set back to 0 below.
  spacing = 4;
  FitSizeToItems(side);
  if (horizontal) {
    size.y = std::trunc(size.y);
    size.x += 8;
  } else {
    size.x = std::trunc(size.x);
    size.y += 8;
  }
  spacing = 0;
  // Integer division picks the middle: index 3 of 7, or index 1 of 2. It replaces the first item,
  // which was selected during the loop.
  if (count > 0) SetSelectedQuietly(notchItems[static_cast<size_t>(count / 2)]);

  if (notchItems.empty()) return;
  // The far cap is made first, so it precedes the near one in endCaps. Without an end drawing the
  // loop stops and there are no caps.
  for (bool far : {true, false}) {
    ZelGuiSVG* cap = MakeArtPiece(reads_.End());
    if (cap == nullptr) break;
    cap->SetParent(far ? notchItems.back() : notchItems.front(), 2, 2, 0);
    cap->centred = true;
    PolySprite& sprite = *cap->sprite;
    if (far) {
      sprite.color = InterfaceStyle::sliderEmptyTrackColour;
      sprite.SetRotation(180);
      sprite.SetScale(1.15f);
      if (horizontal) {
        // The offsets push the caps outwards: with items 40 wide, the far one moves 20 to the
        // right and the near one 12 to the left.
        cap->position.x = itemSize->x * 0.5f;
      } else {
        cap->position.y = itemSize->y * -0.5f;
        sprite.Rotate(90);
      }
    } else {
      sprite.color = InterfaceStyle::sliderFilledTrackColour;
      sprite.SetScale(0.7f);
      if (horizontal) {
        cap->position.x = itemSize->x * -0.3f;
      } else {
        cap->position.y = itemSize->y * 0.3f;
        sprite.Rotate(90);
      }
    }
    endCaps.push_back(cap);
  }
}

int ZelGuiSlider::SelectedNotch() const {
  auto it = std::find(notchItems.begin(), notchItems.end(), GetSelected());
  return it == notchItems.end() ? -1 : static_cast<int>(it - notchItems.begin());
}

float ZelGuiSlider::GetValue() const {
  const int c = SelectedNotch();
  return c < 0 ? 0.0f : notchValues[static_cast<size_t>(c)];
}

// An exact match is sought first, then the smallest distance. With notches 0.1667 and 0.3333, the
// value 0.2 selects the first (distance 0.0333 against 0.1333). Values beyond the ends land on the
// end notch.
void ZelGuiSlider::SetValue(float value) {
  const int c = SelectedNotch();
  if (c < 0 || notchValues[static_cast<size_t>(c)] == value) return;
  int best = -1;
  for (size_t i = 0; i < notchValues.size(); ++i) {
    if (notchValues[i] == value) {
      best = static_cast<int>(i);
      break;
    }
  }
  if (best < 0) {
    // Nearest by real distance; the strict comparison keeps the earliest on a tie.
    float bestDistance = 0;
    for (size_t i = 0; i < notchValues.size(); ++i) {
      const float d = std::fabs(notchValues[i] - value);
      if (best < 0 || d < bestDistance) {
        best = static_cast<int>(i);
        bestDistance = d;
      }
    }
  }
  if (best >= 0) Select(notchItems[static_cast<size_t>(best)]);
}

void ZelGuiSlider::SetFraction(float fraction) {
  if (notchItems.empty()) return;
  const float f = std::clamp(fraction, 0.0f, 1.0f);
  const int count = static_cast<int>(notchItems.size());
  const int index = std::min(static_cast<int>(std::floor(static_cast<float>(count) * f)), count - 1);
  Select(notchItems[static_cast<size_t>(index)]);
}

bool ZelGuiSlider::CycleSelection(int delta) {
  const int c = SelectedNotch();
  if (c < 0) return false;
  const int count = static_cast<int>(notchItems.size());
  int next = -1;
  if (delta > 0 && c < count - 1) {
    next = c + 1;
  } else if (delta < 0 && c >= 1) {
    next = c - 1;
  }
  if (next < 0) return false;
  // A neighbouring notch: always a change.
  Select(notchItems[static_cast<size_t>(next)]);
  RestartTooltipDelay();
  return true;
}

void ZelGuiSlider::Update(ZelCanvas& canvas) {
  bool hovered = false;
  if (IsVisible()) {
    hovered = Button() && Button()->pointer.hover;
    for (ZelGuiShape* item : notchItems) {
      if (item->Button() && item->Button()->pointer.hover) hovered = true;
    }
  }
  // Set ahead of the menubar's update, so that the wheel setting matches this frame's hover.
  wheelCycles = hovered;
  ZelGuiMenubar::Update(canvas);

  // Read after the menubar's update, which may have moved the selection. A notch counts as filled
  // when its value is not above the current one.
  const float cur = GetValue();
  for (size_t i = 0; i < notchItems.size(); ++i) notchItems[i]->flag = cur >= notchValues[i];

  for (ZelGuiElement* art : notchArt) {
    art->Update(canvas);
    // Of each filled and empty pair, just the one whose flag equals its notch's is shown. At value
    // 2 the notch of 1 shows its filled dot, the notch of 3 its empty one.
    if (art->flag == art->Parent()->flag) {
      art->ShowNow();
    } else {
      art->HideNow();
    }
    if (auto* dot = dynamic_cast<ZelGuiShape*>(art)) {
      dot->tint = (dot->IsShown() && dot->Parent() == GetSelected()) ? ZelColor(1, 1, 1, 1) : ZelColor(1, 1, 1, 0);
    }
  }
  for (ZelGuiSVG* cap : endCaps) cap->Update(canvas);

  // A held notch is selected after the art was refreshed, so dots and track follow on the next
  // update.
  if (IsVisible()) {
    for (ZelGuiShape* item : notchItems) {
      if (item->Button() && item->Button()->pointer.held) Select(item);
    }
  }
}

void ZelGuiSlider::Draw(DrawLayer& layer) {
  ZelGuiShape::Draw(layer);
  DrawItems(layer);
  if (!(GetAlpha() > 0)) return;
  // notchArt mixes dots and track pieces notch by notch. Drawing the pieces in one pass and the
  // dots in a second keeps a later notch's track from covering an earlier dot.
  for (ZelGuiSVG* cap : endCaps) cap->DrawAll(layer);
  for (ZelGuiElement* art : notchArt) {
    if (dynamic_cast<ZelGuiSVG*>(art) != nullptr) art->DrawAll(layer);
  }
  for (ZelGuiElement* art : notchArt) {
    if (dynamic_cast<ZelGuiShape*>(art) != nullptr) art->DrawAll(layer);
  }
}
