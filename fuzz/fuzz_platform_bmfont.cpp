// Fuzzes the bitmap-font reader: both description forms, then layout and
// drawing with whatever glyphs survive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/DrawList.h"
#include "platform/gfx/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FontDescription description;
  std::string error;
  if (!BitmapFont::Parse(text, description, error)) return 0;
  // Pages as the description sizes them (the null backend keeps no pixels).
  std::vector<std::unique_ptr<Image>> pages;
  for (int p = 0; p < description.pages; ++p) {
    pages.push_back(Image::CreateTarget(description.scaleW, description.scaleH));
  }
  auto font = BitmapFont::Create(std::move(description), std::move(pages), error);
  if (!font) return 0;
  DrawList list;
  const std::string_view sample = text.substr(0, 64);
  (void)font->TextWidth(sample);
  list.DrawText(sample, 10, 10, 0.5f, font.get());
  list.DrawText("Hello, world!\nAV \xC3\xA9", 0, 0, 1.0f, font.get());
  return 0;
}
