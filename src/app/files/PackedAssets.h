#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Packed asset files: many small assets read from two files at start-up and
// put into the caches under the names the rest of the game asks for. A pack
// is a data file and a ".csv" index: CR removed, split at LF, the first line
// a header, every further line one entry of ","-separated fields (extra
// fields ignored).
//   image sheet: name + ".png" with entries  name,x,y,width,height
//   text pack:   name + ".txt" with entries  name,start,length
// Text slices count characters of the decoded text (Unicode code points, a
// byte that is not UTF-8 counting as one), not bytes of the file.
//
// Malformed lines are reported with ERROR lines and skipped; the other
// entries still load. A pack with neither file present is simply not there
// (the game then reads loose files) and is passed over with a plain line.

// Kinds of text pack: both store their slices in the text cache.
constexpr int kPackedSvgKind = 2;
constexpr int kPackedTextKind = 3;

// The game's three packs, loaded in this order.
constexpr const char* kMungedTextName = "mungedText";
constexpr const char* kMungedTextIndex = "mungedTextMap";
constexpr const char* kMungedSvgName = "mungedSVG";
constexpr const char* kMungedSvgIndex = "mungedSVGMap";
constexpr const char* kMungedImageName = "mungedPNG";
constexpr const char* kMungedImageIndex = "mungedPNGMap";

// A rectangle of the sheet, in sheet pixels.
struct PackedPiece {
  std::string name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A slice of the text, in characters.
struct PackedSlice {
  std::string name;
  int start = 0;
  int length = 0;
};

// A number field read the way C's atoi reads it (leading blanks, a sign,
// digits up to the first other character; no digits read 0), looking at
// the first 63 characters only, but without atoi's overflow: nothing when
// the value is negative or above INT32_MAX.
std::optional<int> ReadPackNumber(std::string_view field);

// The accepted pieces of an image-sheet index for a sheet of that size.
// Reports "invalid data on line <i>!" for fewer than 5 fields, "<name> has a
// negative or overflowing number!" and "<name> dimensions out-of-bounds!"
// (i counts entries from 0; entry i is line i + 1).
std::vector<PackedPiece> ReadImageIndex(std::string_view index, int sheetWidth, int sheetHeight);

// The accepted slices of a text-pack index for a data text of that many
// characters. Reports "invalid data on line <i>!" for fewer than 3 fields,
// "<name> has a negative or overflowing number!" and
// "<name> reached end-of-munged-data prematurely!".
std::vector<PackedSlice> ReadTextIndex(std::string_view index, int64_t characterCount);

// Puts every piece of an image sheet into the image cache: ".png" and
// ".csv" appended unless present; the sheet and index come through the
// caches. A piece shows the sheet from (x, y) rounded down to even numbers
// (the packer places pieces on even coordinates), handle at its top-left.
void LoadMungedImages(const std::string& dataName, const std::string& indexName);

// Puts every slice of a text pack into the text cache (kinds 2 and 3; other
// kinds store nothing): ".txt" and ".csv" appended unless present.
void LoadMungedTexts(int kind, const std::string& dataName, const std::string& indexName);
