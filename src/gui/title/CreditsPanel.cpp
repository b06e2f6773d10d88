#include "gui/title/CreditsPanel.h"

#include <algorithm>
#include <string_view>

#include "app/files/Assets.h"
#include "app/FontNames.h"
#include "gui/Fonts.h"
#include "gui/GuiText.h"
#include "gui/InterfaceStyle.h"
#include "gui/widgets/ZelGuiButton.h"
#include "gui/widgets/ZelGuiLabel.h"
#include "platform/gfx/BitmapFont.h"

namespace {

const ZelColor kLineColour(0.1f, 0.1f, 0.1f, 1);
const ZelColor kHeadingColour(0, 0, 0, 1);
const ZelColor kLinkColour = ZelColor::NewHex(0x424EFB);
const std::string kLinkPrefix = "link:";

}  // namespace

int CreditsPanel::LineWidthLimit() const {
  // Entries stand columnWidth apart from the text area's left edge, so the
  // last column has columnWidth - 2 * inset before the text area ends; the
  // same limit keeps a gap of 2 * inset between neighbouring columns.
  return std::max(Metrics().columnWidth - 2 * inset, 1);
}

std::vector<std::string> CreditsPanel::FitLine(const std::string& line) const {
  const BitmapFont* font = GetFont(fontName);
  const float limit = static_cast<float>(LineWidthLimit());
  auto fits = [&](std::string_view text) { return GuiTextWidth(font, text) <= limit; };
  if (font == nullptr || fits(line)) return {line};

  // Greedy word wrap at spaces; a word wider than the column alone is cut
  // between characters.
  std::vector<std::string> pieces;
  std::string current;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(at, end - at);
    at = end + 1;
    const std::string joined = current.empty() ? word : current + " " + word;
    if (fits(joined)) {
      current = joined;
      continue;
    }
    if (!current.empty()) pieces.push_back(current);
    current.clear();
    while (!fits(word)) {
      // The longest head that fits, cut between characters; at least one
      // character, so the cutting always moves on.
      size_t cut = 0;
      for (size_t next = 0; next < word.size();) {
        BitmapFont::NextCodepoint(word, next);
        if (cut > 0 && !fits(std::string_view(word).substr(0, next))) break;
        cut = next;
      }
      pieces.push_back(word.substr(0, cut));
      word.erase(0, cut);
    }
    current = word;
  }
  if (!current.empty() || pieces.empty()) pieces.push_back(current);
  return pieces;
}

CreditsPanel* CreditsPanel::Build(int width, int height, GuiList* list) {
  ZelGuiTextColumn::Build(0, width, height, 3, list);
  if (Button()) Button()->sounds.ClearHover();
  pageLabel->colour.CopyFrom(InterfaceStyle::textColour);
  Fill(LoadTextAsset("credits.txt"));
  return this;
}

void CreditsPanel::Fill(const std::string& source) {
  std::string text;
  for (char c : source) {
    if (c != '\r') text += c;
  }
  std::string::size_type start = 0;
  // What the line before was, for keeping an entry's lines together.
  enum class Last { kNothing, kBlank, kHeading, kPlain, kLink } last = Last::kNothing;
  for (;;) {
    const std::string::size_type end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    fontName = FontName::kSmall;
    textColour.CopyFrom(kLineColour);
    std::string entryTag;
    const bool heading = line.size() >= 2 && line.front() == '<' && line.back() == '>';
    if (heading) {
      line = "== " + line.substr(1, line.size() - 2) + " ==";
      textColour.CopyFrom(kHeadingColour);
    }
    const bool link = line.rfind(kLinkPrefix, 0) == 0;
    if (link) {
      line = line.substr(kLinkPrefix.size());
      entryTag = "http://" + line;
      textColour.CopyFrom(kLinkColour);
    }
    // One entry, never parted by a column or page: a heading with what
    // follows it, a name with its links, the lines of a paragraph.
    const Last kind = heading ? Last::kHeading : link ? Last::kLink : line.empty() ? Last::kBlank : Last::kPlain;
    bool joins = kind != Last::kBlank && kind != Last::kHeading && last != Last::kNothing && last != Last::kBlank &&
                 !(kind == Last::kPlain && last == Last::kLink);
    last = kind;
    // A line wider than its column goes on over the next entries, each
    // piece in the line's colour and with its tag.
    for (const std::string& piece : FitLine(line)) {
      ZelGuiLabel* entry = AddEntry(piece, entryTag, joins);
      joins = true;
      if (heading) headings_.push_back(entry);
      if (entryTag.empty()) {
        entry->Button()->enabled = false;
        entry->Button()->sounds.ClearHover();
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void CreditsPanel::Update(ZelCanvas& canvas) {
  ZelGuiTextColumn::Update(canvas);
  // The column places its entries every update; headings then move up.
  for (ZelGuiLabel* heading : headings_) {
    if (heading->IsShown()) heading->position.y -= static_cast<float>(kHeadingRaise);
  }
}
