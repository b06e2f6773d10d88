#pragma once
#include <string>
#include <vector>

#include "app/services/GuiServices.h"
#include "geometry/Vector2.h"

// The subtitle's GUI as the voice lines use it: a one-line label centred at
// a screen point, a dark panel behind it, and a hidden label that word-wraps
// the whole subtitle. The GUI toolkit implements it over its labels and
// shape (ZelSubtitleView); SubtitleStandIn keeps it as plain data.
class ISubtitleView {
 public:
  virtual ~ISubtitleView() = default;

  // Centres the label on the screen fractions (fx, fy).
  virtual void Place(float fx, float fy) = 0;
  // The text word-wrapped at spaces into lines no wider than width pixels,
  // at most 31 lines.
  virtual std::vector<std::string> Wrap(const std::string& text, int width) = 0;
  // The label's one line of text (not wrapped).
  virtual void SetText(const std::string& text) = 0;
  virtual const std::string& Text() const = 0;
  // The label's size in pixels for its text.
  virtual Vector2 TextSize() const = 0;
  // The panel: shown or hidden, and its size.
  virtual void SetPanel(bool shown, Vector2 size) = 0;
  // Layout and fades, panel then label, with the current mode's canvas.
  virtual void Update(IModeCanvas& canvas) = 0;
  // Draws panel then label on the canvas's "hud" layer.
  virtual void Draw(IModeCanvas& canvas) = 0;
};

// Keeps the subtitle as data: a fixed glyph size (8 x 16 pixels), wrapping
// at spaces by character count, nothing drawn. Tests read its fields.
class SubtitleStandIn : public ISubtitleView {
 public:
  static constexpr float kGlyphWidth = 8.0f;
  static constexpr float kGlyphHeight = 16.0f;

  void Place(float fx, float fy) override { place = {fx, fy}; }
  std::vector<std::string> Wrap(const std::string& text, int width) override;
  void SetText(const std::string& text) override { text_ = text; }
  const std::string& Text() const override { return text_; }
  Vector2 TextSize() const override;
  void SetPanel(bool shown, Vector2 size) override {
    panelShown = shown;
    panelSize = size;
  }
  void Update(IModeCanvas&) override { ++updates; }
  void Draw(IModeCanvas&) override { ++draws; }

  Vector2 place;            // screen fractions of the label's centre
  bool panelShown = false;  // the panel behind the label is shown
  Vector2 panelSize;        // its size
  int updates = 0;          // Update calls
  int draws = 0;            // Draw calls

 private:
  std::string text_;
};

// Characters (code points) of a UTF-8 text.
size_t CharacterCount(const std::string& text);
