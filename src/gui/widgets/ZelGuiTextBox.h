#pragma once
#include <string>

#include "app/time/Timer.h"
#include "gui/GuiList.h"
#include "gui/widgets/ZelGuiElement.h"

class BitmapFont;
class ZelGuiShape;

// The characters a text box takes from typing.
struct TextBoxCharacters {
  bool lower = true;       // a-z
  bool upper = true;       // A-Z
  bool digits = true;      // 0-9
  bool minusPoint = true;  // "-" and "."
  bool symbols = true;     // the symbol set
  std::string extra;       // admitted beside the sets above
};

// A one-line text entry: a filled box with the text, a blinking caret, an
// optional placeholder, an optional clear button ("x") at its right, and
// filters on the characters that may be typed. While active and visible it
// takes one character per update from the typed-character queue. Its owner
// hands `ownerName` to the keyboard while editing, and polls `changed` and
// the text.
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
  const std::string& Text() const { return text_; }
  // Where typing goes in: 0 .. text length.
  int Caret() const { return caret_; }
  // Moves the caret, held to 0 .. text length.
  void SetCaret(int at);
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

  int maxLength = 32;         // characters accepted at most
  std::string ownerName;      // keyboard-owner name
  TextBoxCharacters allowed;  // what typing may enter
  bool showClearButton = false;
  std::string placeholder;          // drawn while the text is empty
  int align = 0;                    // 0 left indented 6, 1 left flush, 2 centred, 3 right
  bool masked = false;              // drawn as one "*" per character
  bool unmaskOnType = false;        // typing clears `masked`
  ZelColor textColour{0, 0, 0, 1};  // text and caret
  bool active = true;               // takes keys and shows the caret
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

  std::string fontName_;
  BitmapFont* font_ = nullptr;  // fontName's, not owned
  int lineHeight_ = 0;          // height of "Xjyg!" in it
  std::string text_;            // the content
  int caret_ = 0;               // 0 .. text length
  ZelGuiShape* clearButton_ = nullptr;
  Timer blinkTimer_;       // caret blink, 400 ms, repeating
  bool blinked_ = false;   // the blink flipped this update
  bool caretDim_ = false;  // dim phase of the blink
};
