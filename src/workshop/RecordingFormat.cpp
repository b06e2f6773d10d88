/*
 * Builds the text of recording files and picks their names. Labels are cut from creature names
 * first; NameStem and FreeFileName turn them into a file name, while HeaderLine and RowLine write
 * them and the samples as fields. The functions share no state, so header and rows agree only if
 * the caller passes the same columns and part to both.
 */
#include "workshop/RecordingFormat.h"

#include "app/files/PrintLogger.h"
#include "platform/files/Files.h"
#include "platform/data/Numbers.h"

namespace RecordingFormat {

// An empty line end in the run log counts as none.
std::string LineEnd(const PrintLogger* runLog) {
  return runLog != nullptr && !runLog->lineEnd.empty() ? runLog->lineEnd : "\n";
}

// Each round takes one lead byte and then its continuation bytes (10xxxxxx): "é1" with a count of
// 1 gives the two bytes of "é". Shorter text comes back whole.
std::string FirstCharacters(std::string_view text, size_t count) {
  size_t end = 0;
  for (size_t seen = 0; end < text.size() && seen < count; ++seen) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(text.substr(0, end));
}

std::string ColumnLabel(std::string_view biobitName, std::string_view cellShortName) {
  return FirstCharacters(biobitName, 5) + "-" + std::string(cellShortName);
}

std::string PartLabel(std::string_view limbName) { return FirstCharacters(limbName, 4); }

// Works byte by byte, so the length stays: "ab é" becomes "ab___", two of them for the "é".
std::string FileNamePart(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const bool kept =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!kept) c = '_';
  }
  return out;
}

// The apostrophe goes in before the test for quoting, so it ends up inside the quotes: =a,b
// becomes "'=a,b".
std::string HeaderField(std::string_view text) {
  std::string field(text);
  if (!field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@'))
    field.insert(0, "'");
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string NameStem(const std::vector<std::string>& columns, const std::optional<std::string>& part) {
  if (columns.empty()) return "";
  std::string stem;
  for (const std::string& column : columns) stem += FileNamePart(column) + "_";
  if (part) stem += FileNamePart(*part) + "_";
  return stem;
}

// The folder is joined as it stands, so it must end with a separator. With "Ab-x_1.csv" taken, the
// stem "Ab-x_" gives "Ab-x_2.csv".
std::string FreeFileName(const std::string& folder, const std::string& stem) {
  if (stem.empty() && Files::TypeOf(folder + kDefaultName) == Files::FileType::None) return kDefaultName;
  const std::string base = stem.empty() ? "neuron_data_" : stem;
  for (int n = 1;; ++n) {
    std::string name = base + std::to_string(n) + ".csv";
    if (Files::TypeOf(folder + name) == Files::FileType::None) return name;
  }
}

std::string HeaderLine(const std::vector<std::string>& columns, const std::optional<std::string>& part,
                       const std::string& lineEnd) {
  std::string line = "time (sec),";
  for (const std::string& column : columns) line += HeaderField(column + " (mv)") + ",";
  if (part) {
    line += HeaderField(*part + " linear velocity") + ",";
    line += HeaderField(*part + " angular velocity") + ",";
  }
  return line + lineEnd;
}

// `withPart`, not `motion`, decides whether the two last fields exist, so rows keep the header's
// field count. One missing voltage and a missing motion give the time followed by ",,,,".
std::string RowLine(float seconds, const std::vector<std::optional<float>>& voltages, bool withPart,
                    const std::optional<PartMotion>& motion, const std::string& lineEnd) {
  std::string line = NumberText(seconds) + ",";
  for (const std::optional<float>& v : voltages) line += (v ? NumberText(*v) : std::string()) + ",";
  if (withPart) {
    line += (motion ? NumberText(motion->speed) : std::string()) + ",";
    line += (motion ? NumberText(motion->turning) : std::string()) + ",";
  }
  return line + lineEnd;
}

}  // namespace RecordingFormat
