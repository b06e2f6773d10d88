#pragma once
#include <string>

#include "app/time/Timer.h"
#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiElement.h"

class BitmapFont;
class ZelGuiShape;

// A one-line text entry: a filled box with the text, a blinking caret, an
// optional placeholder, an optional clear button ("x") at its right, and
// filters on the characters that may be typed. While active and visible it
// takes one character per update from the typed-character queue. Its owner
// hands `ownerName` to the keyboard while editing, and polls `changed` and
// `text`.
class ZelGuiTextBox : public ZelGuiElement {
 public:
  ZelGuiTextBox();
  ~ZelGuiTextBox() override;

  // Font, size for maxLength letters "W", position, a plain button, the
  // clear button, the caret blink, a keyboard-owner name; joins the list.
  ZelGuiTextBox* Build(const std::string& newFontName, float x, float y, int newMaxLength, GuiList* list = nullptr);
  // maxLength; size = (width of n letters "W" + 4, height of "Xjyg!" + 4).
  void SetMaxLength(int n);
  // Replaces the text without raising `changed`.
  void SetText(const std::string& newText, bool moveCaretToEnd);
  void MoveCaretToEnd();
  // Whether the one-character text lies in the allowed character sets.
  bool IsAllowed(const std::string& character) const;
  // Horizontal offset of a string in the box by `align`.
  int AlignOffset(const std::string& s) const;

  void Update(ZelCanvas& canvas) override;
  void Draw(DrawLayer& layer) override;
  // The "x" at the right that empties the box (owned by the box).
  ZelGuiShape* ClearButton() const { return clearButton_; }
  // The caret blink flipped in this update.
  bool Blinked() const { return blinked_; }

  std::string text;  // the content
  std::string fontName;
  BitmapFont* font = nullptr;  // not owned
  int maxLength = 32;          // characters accepted at most
  int lineHeight = 0;          // height of "Xjyg!"
  std::string ownerName;       // keyboard-owner name
  bool allowUpper = true;      // A-Z
  bool allowSymbols = true;    // the symbol set
  bool showClearButton = false;
  std::string placeholder;  // drawn while the text is empty
  bool allowLower = true;   // a-z
  int align = 0;            // 0 left indented 6, 1 left flush, 2 centred, 3 right
  bool allowDigits = true;
  bool masked = false;              // drawn as one "*" per character
  bool unmaskOnType = false;        // typing clears `masked`
  ZelColor textColour{0, 0, 0, 1};  // text and caret
  bool active = true;               // takes keys and shows the caret
  bool allowMinusPoint = true;      // "-" and "."
  std::string extraChars;           // admitted beside the sets above
  int caret = 0;                    // 0 .. text length
  bool changed = false;             // the text changed by typing this update
  ZelColor placeholderColour{0.5f, 0.5f, 0.5f, 1};

 private:
  // The part of the shown text drawn inside the frame, where it starts and
  // where the caret stands (both from the box's left edge).
  struct Span {
    size_t first = 0, count = 0;
    float left = 0, caretX = 0;
  };
  // Right end of the room for text, from the box's left edge.
  float TextRight();
  Span Visible(const std::string& shown, const std::string& alignedBy);
  void Type(int32_t c);
  std::string Shown() const;

  ZelGuiShape* clearButton_ = nullptr;
  Timer blinkTimer_;       // caret blink, 400 ms, repeating
  bool blinked_ = false;   // the blink flipped this update
  bool caretDim_ = false;  // dim phase of the blink
};
