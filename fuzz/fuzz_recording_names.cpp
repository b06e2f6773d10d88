// Any biobit and limb names (NUL-separated in the input, the last one the
// limb's) become a recording's file name and header: the file name must be
// a safe name, and the header must read back into one field per column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "workshop/RecordingFormat.h"

namespace {

// Fields of one CSV line as a spreadsheet reads them (quotes, doubled quotes,
// line breaks inside quotes); the line end is already off.
std::vector<std::string> ReadFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names(1);
  for (size_t i = 0; i < size && names.size() <= 7; ++i) {
    if (data[i] == 0) {
      names.emplace_back();
    } else {
      names.back() += static_cast<char>(data[i]);
    }
  }
  const std::string limb = names.back();
  names.pop_back();
  std::vector<std::string> columns;
  for (const std::string& n : names) columns.push_back(RecordingFormat::ColumnLabel(n, "neu"));
  const std::optional<std::string> part = limb.empty() ? std::nullopt : std::optional(RecordingFormat::PartLabel(limb));
  const std::string stem = RecordingFormat::NameStem(columns, part);
  const std::string file = stem.empty() ? RecordingFormat::kDefaultName : stem + "1.csv";
  if (file.size() <= 255 && !Files::IsSafeName(file)) std::abort();
  const std::string lineEnd = RecordingFormat::LineEnd(nullptr);
  std::string header = RecordingFormat::HeaderLine(columns, part, lineEnd);
  header.resize(header.size() - lineEnd.size());
  const size_t expected = 1 + columns.size() + (part ? 2 : 0);
  const std::vector<std::string> fields = ReadFields(header);
  // Every field ends with a comma: one empty field after the last.
  if (fields.size() != expected + 1 || !fields.back().empty()) std::abort();
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string& got = fields[1 + i];
    const std::string want = columns[i] + " (mv)";
    const bool guarded = !want.empty() && (want[0] == '=' || want[0] == '+' || want[0] == '-' || want[0] == '@');
    if (got != (guarded ? "'" + want : want)) std::abort();
  }
  return 0;
}
