/*
 * Fills a text column with one entry for each line of a credits text. Lines in angle brackets
 * become headings, lines starting with the link prefix become clickable links, and the rest are
 * plain text. Headings are remembered so that each update can shift them after the base class has
 * placed them.
 */
#include "gui/CreditsPanel.h"

#include "app/Assets.h"
#include "gui/InterfaceStyle.h"
#include "gui/ZelGuiButton.h"
#include "gui/ZelGuiLabel.h"

namespace {

const ZelColor kLineColour(0.1f, 0.1f, 0.1f, 1);
const ZelColor kHeadingColour(0, 0, 0, 1);
const ZelColor kLinkColour = ZelColor::NewHex(0x424EFB);
const std::string kLinkPrefix = "link:";

}  // namespace

CreditsPanel* CreditsPanel::Build(int width, int height, GuiList* list) {
  ZelGuiTextColumn::Build(0, width, height, 3, list);
  if (button) button->hoverSound = nullptr;
  pageLabel->colour.CopyFrom(InterfaceStyle::textColour);
  Fill(LoadTextAsset("credits.txt"));
  return this;
}

void CreditsPanel::Fill(const std::string& source) {
  std::string text;
  for (char c : source) {
    // With "\r\n" line ends, a kept '\r' would be the line's last character and hide a heading's
    // '>'.
    if (c != '\r') text += c;
  }
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    fontName = "rawengulk_small";
    // Reset for each line, or a heading's or link's colour would carry over to the next.
    textColour.CopyFrom(kLineColour);
    std::string entryTag;
    const bool heading = line.size() >= 2 && line.front() == '<' && line.back() == '>';
    if (heading) {
      // "<Art>" becomes "== Art ==".
      line = "== " + line.substr(1, line.size() - 2) + " ==";
      textColour.CopyFrom(kHeadingColour);
    }
    if (line.rfind(kLinkPrefix, 0) == 0) {
      line = line.substr(kLinkPrefix.size());
      entryTag = "http://" + line;
      textColour.CopyFrom(kLinkColour);
    }
    ZelGuiLabel* entry = AddEntry(line, entryTag);
    if (heading) headings_.push_back(entry);
    if (entryTag.empty()) {
      // A line without a link has nothing to open, so its button is switched off.
      entry->button->enabled = false;
      entry->button->hoverSound = nullptr;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void CreditsPanel::Update(ZelCanvas& canvas) {
  ZelGuiTextColumn::Update(canvas);
  // The column places its entries every update; headings then move up.
  for (ZelGuiLabel* heading : headings_) {
    if (heading->shown) heading->position.y -= static_cast<float>(kHeadingRaise);
  }
}
