#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PrintLogger;

// The activity recorder's CSV files: one header line, then one line per
// sample, every field followed by a comma, every line ended by the line end
// of the run log. Names from the creature (biobit and limb names) reach
// the header and the file name only through these helpers.
namespace RecordingFormat {

// A recording stops and is saved when its file reaches this size.
inline constexpr uint64_t kMaxBytes = 16u * 1024u * 1024u;
// The name with an empty selection (a number is added only when it is taken).
inline constexpr const char* kDefaultName = "neuron_data.csv";

// The run log's line end, or a line feed when there is no run log.
std::string LineEnd(const PrintLogger* runLog);

// The first `count` characters (UTF-8 sequences kept whole).
std::string FirstCharacters(std::string_view text, size_t count);
// A biobit's column: the first 5 characters of its name, "-", its cell's short name.
std::string ColumnLabel(std::string_view biobitName, std::string_view cellShortName);
// A body part's label: the first 4 characters of its limb's name.
std::string PartLabel(std::string_view limbName);

// Every byte outside A-Z, a-z, 0-9, "_" and "-" becomes "_".
std::string FileNamePart(std::string_view text);
// A header field as a spreadsheet reads it safely: a leading "'" before
// "=", "+", "-" or "@", and quotes (doubled inside) around a field with a
// comma, a quote or a line break.
std::string HeaderField(std::string_view text);

// The name before the number: each column label and the part label, each
// followed by "_", made safe for a file name; empty without columns.
std::string NameStem(const std::vector<std::string>& columns, const std::optional<std::string>& part);
// stem + n + ".csv" with the smallest n from 1 whose path names nothing in
// the folder; for an empty stem the default name, or "neuron_data_" + n +
// ".csv" when that is taken.
std::string FreeFileName(const std::string& folder, const std::string& stem);

// The header line, ended by `lineEnd`.
std::string HeaderLine(const std::vector<std::string>& columns, const std::optional<std::string>& part,
                       const std::string& lineEnd);
// Velocities of the tracked part: speed and turning rate.
struct PartMotion {
  float speed = 0;
  float turning = 0;
};
// One sample line, ended by `lineEnd`; a voltage or a motion that is
// missing is an empty field.
std::string RowLine(float seconds, const std::vector<std::optional<float>>& voltages, bool withPart,
                    const std::optional<PartMotion>& motion, const std::string& lineEnd);

}  // namespace RecordingFormat
