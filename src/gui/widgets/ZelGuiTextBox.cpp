/*
 * A one-line text field with caret, placeholder, optional masking and a clear button. Update takes
 * a typed code while the box is active and hands it to Type, which edits the text at the caret;
 * Draw asks Visible which part of the text fits and where the caret goes. The caret is an index
 * between characters, kept within 0 and the text length by the methods that change it. Build must
 * run first, since the measuring needs its font.
 */
#include "gui/widgets/ZelGuiTextBox.h"

#include <algorithm>

#include "app/FontNames.h"
#include "app/MathUtils.h"
#include "gui/Fonts.h"
#include "gui/GuiDraw.h"
#include "gui/GuiInput.h"
#include "gui/GuiText.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "gui/widgets/ZelGuiShape.h"
#include "render/DrawLayer.h"
#include "platform/KeyCodes.h"

namespace {
using TypedCode::kBackspace;
using TypedCode::kDelete;
using TypedCode::kEnd;
using TypedCode::kHome;
using TypedCode::kLeft;
using TypedCode::kRight;
constexpr int kClearIdle = 0x990000;
constexpr int kClearHover = 0xFF2929;
constexpr float kCaretWidth = 2;

// IsAllowed only looks a character up in these sets, so their order has no meaning.
const char kLower[] = "abcdefghijklmnopqrstuvwxyz";
const char kUpper[] = "ABCDEFGHIJKLMONPQRSTUVWXYZ";
const char kDigits[] = "1234567890";
const char kMinusPoint[] = "-.";
const char kSymbols[] = "!@#$%^&*()-=_+/*{}[];:'<,>.?/";
}  // namespace

ZelGuiTextBox::ZelGuiTextBox() = default;
ZelGuiTextBox::~ZelGuiTextBox() = default;

ZelGuiTextBox* ZelGuiTextBox::Build(const std::string& newFontName, float x, float y, int newMaxLength, GuiList* list) {
  fontName_ = newFontName;
  // The font has to be fetched before SetMaxLength, which measures with it.
  font_ = GetFont(fontName_);
  SetMaxLength(newMaxLength);
  position = {x, y};
  AddButton(false);

  clearButton_ = Make<ZelGuiShape>();
  clearButton_->Init(-30, -4, 24, 24, 0);
  clearButton_->centred = true;
  auto* x_label = clearButton_->Make<ZelGuiLabel>();
  x_label->Init("x", FontName::kBold, 0, 0);
  x_label->colour.SetHex(kClearIdle);
  clearButton_->SetLabel(x_label);
  clearButton_->SetParent(this, 3, 2, 0);
  clearButton_->AddButton(true);
  // With no body alpha the button shows just its "x" and the highlight.
  clearButton_->colour.alpha = 0;
  clearButton_->HideNow();  // hidden from the start, not faded out

  blinkTimer_ = NewTimer(400, true);
  ownerName = "ZelGuiTextBox " + std::to_string(RandomInt(10000, 99999));
  if (list != nullptr) list->push_back(this);
  return this;
}

// Makes the frame wide enough for n letters W plus 4 pixels, and takes the line height from a
// sample with tall and descending letters. A negative n counts as 0 for the width, and Type then
// accepts no character. Text already present is not shortened.
void ZelGuiTextBox::SetMaxLength(int n) {
  maxLength = n;
  lineHeight_ = static_cast<int>(GuiTextHeight(font_, "Xjyg!"));
  const std::string ws(static_cast<size_t>(std::max(n, 0)), 'W');
  size = {GuiTextWidth(font_, ws) + 4, static_cast<float>(lineHeight_ + 4)};
}

// Text set here bypasses the allowed sets and the length limit, and leaves changed alone. When the
// caret is not moved to the end it is still pulled in: caret 5 with new text "abc" becomes 3.
void ZelGuiTextBox::SetText(const std::string& newText, bool moveCaretToEnd) {
  text_ = newText;
  if (moveCaretToEnd) MoveCaretToEnd();
  caret_ = std::clamp(caret_, 0, static_cast<int>(text_.size()));
}

void ZelGuiTextBox::MoveCaretToEnd() { caret_ = static_cast<int>(text_.size()); }

void ZelGuiTextBox::SetCaret(int at) { caret_ = std::clamp(at, 0, static_cast<int>(text_.size())); }

bool ZelGuiTextBox::IsAllowed(const std::string& character) const {
  if (character.size() != 1) return false;
  const char c = character[0];
  auto in = [c](const char* set) { return std::string_view(set).find(c) != std::string_view::npos; };
  return (allowed.lower && in(kLower)) || (allowed.upper && in(kUpper)) || (allowed.digits && in(kDigits)) ||
         (allowed.minusPoint && in(kMinusPoint)) || (allowed.symbols && in(kSymbols)) || in(allowed.extra.c_str());
}

// In a box 100 wide, text of 60 starts at 20 when centred and at 40 when right-aligned. Text wider
// than the box gives a negative offset in those two modes, which Visible checks for.
int ZelGuiTextBox::AlignOffset(const std::string& s) const {
  const float w = GuiTextWidth(font_, s);
  switch (align) {
    case 0: return 6;
    case 1: return 0;
    case 2: return static_cast<int>((size.x - w) * 0.5f);
    case 3: return static_cast<int>(size.x - w);
    default: return 0;
  }
}

void ZelGuiTextBox::Type(int32_t c) {
  const int length = static_cast<int>(text_.size());
  if (c < 255) {
    char ch = static_cast<char>(c);
    // When one letter case alone is allowed, the other is converted instead of refused: "A" enters
    // a lower-case box as "a".
    if (allowed.lower && !allowed.upper && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (allowed.upper && !allowed.lower && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    const std::string s(1, ch);
    if (c < 128 && IsAllowed(s) && length < maxLength) {
      text_.insert(static_cast<size_t>(caret_), s);
      ++caret_;
      changed = true;
      if (unmaskOnType) masked = false;
    }
  }
  switch (c) {
    case kBackspace: {
      // With "abc" and the caret at 2, this joins "a" and "c" and the caret goes to 1. At caret 0
      // both cuts are at 0 and the text stays whole.
      const int from = std::max(caret_ - 1, 0);
      text_ = text_.substr(0, static_cast<size_t>(from)) + text_.substr(static_cast<size_t>(caret_));
      --caret_;
      changed = true;
      break;
    }
    case kDelete: {
      // Removes the character after the caret, which stays where it is. At the end of the text, to
      // equals the length and nothing goes.
      const size_t to = std::min(static_cast<size_t>(caret_) + 1, text_.size());
      text_ = text_.substr(0, static_cast<size_t>(caret_)) + text_.substr(to);
      changed = true;
      break;
    }
    case kEnd: caret_ = static_cast<int>(text_.size()); break;
    case kHome: caret_ = 0; break;
    case kLeft: --caret_; break;
    case kRight: ++caret_; break;
    default: break;
  }
  // Lets the cases above step the caret without checking the ends. The substr and insert calls
  // rely on it, as they throw for a position past the end.
  caret_ = std::clamp(caret_, 0, static_cast<int>(text_.size()));
}

void ZelGuiTextBox::Update(ZelCanvas& canvas) {
  blinked_ = false;
  if (blinkTimer_.Update()) {
    blinked_ = true;
    caretDim_ = !caretDim_;
  }
  // changed lasts from one update to the next, so an owner has to look at it in between.
  changed = false;
  if (clearButton_) {
    clearButton_->SetShown(showClearButton);
    const bool hovered = clearButton_->Button() && clearButton_->Button()->pointer.hover;
    if (clearButton_->label) clearButton_->label->colour.SetHex(hovered ? kClearHover : kClearIdle);
    clearButton_->Update(canvas);
    if (clearButton_->IsVisible() && clearButton_->Button() && clearButton_->Button()->pointer.hit) SetText("", true);
  }
  // At most one code is taken per update, and an inactive or hidden box leaves the input
  // untouched.
  if (IsVisible() && active && GuiHasChar()) {
    const int32_t c = GuiTakeChar();
    if (c > 0) Type(c);
  }
  ZelGuiElement::Update(canvas);
}

// The right limit for text, measured from the box's left edge. A box 200 wide gives 196; with a
// clear button starting at 170 it is 168. An empty text reserves no room for the button.
float ZelGuiTextBox::TextRight() {
  float right = size.x - kCaretWidth - 2;
  // Text never runs under the clear button.
  if (clearButton_ != nullptr && showClearButton && !text_.empty()) {
    right = std::min(right, clearButton_->GetTopLeft().x - GetTopLeft().x - 2);
  }
  return right;
}

// Chooses the slice of shown to draw and the caret's x, both relative to the box. alignedBy
// supplies the alignment width, so an empty box puts its caret where the placeholder starts.
ZelGuiTextBox::Span ZelGuiTextBox::Visible(const std::string& shown, const std::string& alignedBy) {
  const size_t at = static_cast<size_t>(std::clamp(caret_, 0, static_cast<int>(shown.size())));
  const float right = TextRight();
  Span span;
  span.left = static_cast<float>(AlignOffset(alignedBy));
  span.count = shown.size();
  if (span.left >= 0 && span.left + GuiTextWidth(font_, shown) <= right) {
    span.caretX = span.left + GuiTextWidth(font_, shown.substr(0, at));
    return span;
  }
  // Too long for the frame: from the left, the caret kept in view and the
  // text cut where the frame ends.
  span.left = align == 0 ? 6.0f : 0.0f;
  // The start moves right until the stretch up to the caret fits, then the end grows while there
  // is room. With letters 10 wide, room 50 and 8 letters, a caret at 8 shows letters 3 to 7 and a
  // caret at 2 shows 0 to 4, counted from 0. With no room at all, the first loop ends at the
  // caret.
  const float room = std::max(right - span.left, 0.0f);
  while (span.first < at && GuiTextWidth(font_, shown.substr(span.first, at - span.first)) > room) ++span.first;
  span.count = at - span.first;
  while (span.first + span.count < shown.size() &&
         GuiTextWidth(font_, shown.substr(span.first, span.count + 1)) <= room) {
    ++span.count;
  }
  span.caretX = span.left + GuiTextWidth(font_, shown.substr(span.first, at - span.first));
  return span;
}

// The mask has one star per byte of the text, so the caret index fits both strings.
std::string ZelGuiTextBox::Shown() const { return masked ? std::string(text_.size(), '*') : text_; }

void ZelGuiTextBox::Draw(DrawLayer& layer) {
  const float a = GetAlpha();
  if (!(a > 0)) return;
  const Vector2 origin = GetTopLeft();
  ApplyColor(layer);
  DrawTexturedQuad(layer, origin.x, origin.y - 4, origin.x + size.x, origin.y + size.y + 4);
  const float t = fade.transition == 0 ? textColour.alpha * a : 1.0f;
  const bool showPlaceholder = text_.empty() && !placeholder.empty();
  if (showPlaceholder) {
    SetLayerColour(layer, placeholderColour, t);
    layer.DrawText(placeholder, static_cast<int>(origin.x + static_cast<float>(AlignOffset(placeholder))),
                   static_cast<int>(origin.y), fontName_, 0);
  }
  const std::string shownText = Shown();
  const Span span = Visible(shownText, showPlaceholder ? placeholder : shownText);
  SetLayerColour(layer, textColour, t);
  layer.DrawText(shownText.substr(span.first, span.count), static_cast<int>(origin.x + span.left),
                 static_cast<int>(origin.y), fontName_, 0);
  if (active) {
    // The blink switches between faint and full, so the caret never vanishes entirely.
    SetLayerColour(layer, textColour, caretDim_ ? 0.1f : 1.0f);
    const float cx = origin.x + span.caretX;
    DrawTexturedQuad(layer, cx, origin.y, cx + kCaretWidth, origin.y + static_cast<float>(lineHeight_));
  }
  // Drawn last, on top of the box, and only when there is text to clear.
  if (!text_.empty() && clearButton_) clearButton_->DrawAll(layer);
}
