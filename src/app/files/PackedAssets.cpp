/*
 * Cuts packed sheets and texts into single assets and stores them in the caches under their own
 * names. A load first passes over a pack with neither file, then fetches data and index through
 * the asset loaders, has the index reader check the entries against the size of the data, and
 * stores what was accepted. A bad index line costs only its own entry. The loaders cut without
 * checking bounds again, so they rely on the checks in the readers.
 */
#include "app/files/PackedAssets.h"

#include <climits>

#include "app/files/Assets.h"
#include "app/Log.h"
#include "app/TextUtils.h"
#include "platform/files/Files.h"
#include "platform/gfx/Image.h"

namespace {

// atoi looks at no more than this many characters of a field.
constexpr size_t kNumberFieldLimit = 63;

// The fields are views into the line and must not outlive it. An empty line still gives one empty
// field, and "a,,b" gives three.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

std::string WithSuffix(const std::string& name, const std::string& suffix) {
  bool has = name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  return has ? name : name + suffix;
}

// Reads `count` number fields after the name; false (reported) when one is
// negative or does not fit.
template <size_t N>
bool ReadNumbers(const std::vector<std::string_view>& fields, const std::string& name, int (&out)[N]) {
  // The caller must have checked that there are N + 1 fields. Reading goes on after a bad number,
  // so out is filled throughout and the entry is reported once.
  bool ok = true;
  for (size_t k = 0; k < N; ++k) {
    auto value = ReadPackNumber(fields[k + 1]);
    if (!value) ok = false;
    out[k] = value.value_or(0);
  }
  return !ErrorIf(!ok, name + " has a negative or overflowing number!");
}

// Neither file of the pack is there: the game runs on loose files.
bool PackAbsent(const std::string& data, const std::string& index) {
  // One file alone is not an absent pack: the load goes on and reports the failure.
  if (Files::TypeOf(data) != Files::FileType::None || Files::TypeOf(index) != Files::FileType::None) return false;
  Log("== no packed data '" + data + "': loose files are used ==");
  return true;
}

}  // namespace

std::optional<int> ReadPackNumber(std::string_view field) {
  field = field.substr(0, kNumberFieldLimit);
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < field.size() && blank(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int64_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    // Checked after each digit, so value stays far below the 64-bit limit: 2147483647 passes,
    // 2147483648 is refused.
    if (value > INT_MAX) return std::nullopt;
  }
  // "-0" still reads as 0, while "-5" is refused.
  if (negative && value != 0) return std::nullopt;
  return static_cast<int>(value);
}

std::vector<PackedPiece> ReadImageIndex(std::string_view index, int sheetWidth, int sheetHeight) {
  std::vector<PackedPiece> pieces;
  std::vector<std::string> lines = Files::SplitDataLines(index);
  for (size_t line = 1; line < lines.size(); ++line) {
    const size_t entry = line - 1;
    auto fields = SplitFields(lines[line]);
    if (ErrorIf(fields.size() < 5, "invalid data on line " + std::to_string(entry) + "!")) continue;
    std::string name(fields[0]);
    int n[4];
    if (!ReadNumbers(fields, name, n)) continue;
    // Summed in 64 bits, as two large ints could overflow. On a sheet 256 wide, x 200 with width
    // 56 just fits and width 57 is refused.
    const int64_t right = int64_t{n[0]} + n[2], bottom = int64_t{n[1]} + n[3];
    if (ErrorIf(right > sheetWidth || bottom > sheetHeight, name + " dimensions out-of-bounds!")) continue;
    pieces.push_back({std::move(name), n[0], n[1], n[2], n[3]});
  }
  return pieces;
}

std::vector<PackedSlice> ReadTextIndex(std::string_view index, int64_t characterCount) {
  std::vector<PackedSlice> slices;
  std::vector<std::string> lines = Files::SplitDataLines(index);
  for (size_t line = 1; line < lines.size(); ++line) {
    const size_t entry = line - 1;
    auto fields = SplitFields(lines[line]);
    if (ErrorIf(fields.size() < 3, "invalid data on line " + std::to_string(entry) + "!")) continue;
    std::string name(fields[0]);
    int n[2];
    if (!ReadNumbers(fields, name, n)) continue;
    // A slice may end exactly at the last character: with 10 characters, start 7 and length 3
    // pass.
    if (ErrorIf(characterCount < int64_t{n[0]} + n[1], name + " reached end-of-munged-data prematurely!")) continue;
    slices.push_back({std::move(name), n[0], n[1]});
  }
  return slices;
}

void LoadMungedImages(const std::string& dataName, const std::string& indexName) {
  const std::string data = WithSuffix(dataName, ".png");
  const std::string index = WithSuffix(indexName, ".csv");
  if (PackAbsent(data, index)) return;
  ImageRef sheet = LoadImageAsset(data);
  std::string indexText = LoadTextAsset(index);
  if (ErrorIf(!sheet || indexText.empty(), "Failed to load munged gfx files.")) return;
  Log("== caching munged data gfx file : '" + data + "' (" + std::to_string(sheet->Width()) + "x" +
      std::to_string(sheet->Height()) + ") ==");
  for (const PackedPiece& piece : ReadImageIndex(indexText, sheet->Width(), sheet->Height())) {
    // The packer puts pieces on even coordinates; an odd one shows from one
    // pixel to the left or up.
    std::unique_ptr<Image> image =
        sheet->SubImage(piece.x / 2 * 2, piece.y / 2 * 2, piece.width, piece.height, 0.0f, 0.0f);
    // Rounding down moves a piece only left or up, so it still lies within the checked bounds. Of
    // two entries with the same name the later one stays, and stored pieces are not let go when
    // the cache fills.
    StoreImageAsset(piece.name, std::move(image));
  }
}

void LoadMungedTexts(int kind, const std::string& dataName, const std::string& indexName) {
  const std::string data = WithSuffix(dataName, ".txt");
  const std::string index = WithSuffix(indexName, ".csv");
  if (PackAbsent(data, index)) return;
  std::string text = LoadTextAsset(data);
  std::string indexText = LoadTextAsset(index);
  if (ErrorIf(text.empty() || indexText.empty(), "Failed to load munged txt files.")) return;
  Log("== caching munged data text file : '" + data + "' ==");
  const std::vector<size_t> offsets = CharacterOffsets(text);
  // The list holds one offset more than there are characters, the last being the end of the text,
  // so start + length is a valid index even for the last slice. In "aéb", start 1 and length 1
  // give offsets 1 and 3, the two bytes of "é".
  const int64_t characters = static_cast<int64_t>(offsets.size()) - 1;
  for (const PackedSlice& slice : ReadTextIndex(indexText, characters)) {
    if (kind != kPackedSvgKind && kind != kPackedTextKind) continue;
    const size_t from = offsets[slice.start];
    const size_t to = offsets[slice.start + slice.length];
    StoreTextAsset(slice.name, text.substr(from, to - from));
  }
}
