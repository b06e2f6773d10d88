/*
 * Checks the text side of a recording without a panel: labels, header and row lines, and file
 * names. Labels are built first, and the same label then feeds both the CSV header and the file
 * name stem, each with its own rules for awkward characters. FreeFileName finally turns a stem
 * into a name not yet used in a folder.
 */
#include "workshop/RecordingFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/files/PrintLogger.h"
#include "platform/files/Files.h"
#include "support/TempDir.h"

namespace {

using RecordingFormat::PartMotion;

TEST(RecordingFormatTest, TheWorkedExampleByteForByte) {
  PrintLogger logger;
  logger.lineEnd = "\r\n";
  const std::string lineEnd = RecordingFormat::LineEnd(&logger);
  const std::vector<std::string> columns{RecordingFormat::ColumnLabel("motor", "abc"),
                                         RecordingFormat::ColumnLabel("sense", "xyz")};
  const std::string part = RecordingFormat::PartLabel("flipper");
  EXPECT_EQ(RecordingFormat::HeaderLine(columns, part, lineEnd),
            "time (sec),motor-abc (mv),sense-xyz (mv),flip linear velocity,flip angular velocity,\r\n");
  // Numbers are floats printed with up to 17 significant digits, so -65.3 shows its nearest float
  // value, while -70 is exact and stays short.
  EXPECT_EQ(RecordingFormat::RowLine(0.016f, {-70.0f, -65.3f}, true, PartMotion{12.5f, -0.5f}, lineEnd),
            "0.016000000759959221,-70.0,-65.300003051757812,12.5,-0.5,\r\n");
  EXPECT_EQ(RecordingFormat::NameStem(columns, part), "motor-abc_sense-xyz_flip_");
  // Without a run log a line ends with a line feed alone; missing values
  // leave their fields empty and the columns in place.
  const std::string noLog = RecordingFormat::LineEnd(nullptr);
  // The flag says whether the part has columns. With it set and no motion, two empty fields follow
  // the empty voltage; without it the row ends after the voltages.
  EXPECT_EQ(RecordingFormat::RowLine(0.0f, {-70.0f, std::nullopt}, true, std::nullopt, noLog), "0.0,-70.0,,,,\n");
  EXPECT_EQ(RecordingFormat::RowLine(1.0f, {1.0f, 2.0f}, false, std::nullopt, noLog), "1.0,1.0,2.0,\n");
}

TEST(RecordingFormatTest, LabelsCutWholeCharacters) {
  EXPECT_EQ(RecordingFormat::ColumnLabel("ab", "neu"), "ab-neu");
  // The cut is after four characters, here six bytes. Cutting after four bytes would lose the
  // second umlaut.
  EXPECT_EQ(RecordingFormat::PartLabel("fl\xC3\xBC\xC3\xBCgel"), "fl\xC3\xBC\xC3\xBC");
}

TEST(RecordingFormatTest, NamesFromTheCreatureBecomeSafe) {
  struct Case {
    std::string name;
    std::string fileStem;
    std::string headerField;
  };
  // ColumnLabel first cuts the name to five characters, so ../../x becomes ../.. and then five
  // underscores in the stem. In the header a leading =, - or @ gets an apostrophe in front, and a
  // comma, quote or line break puts the field in quotes, with inner quotes doubled.
  const std::vector<Case> cases{
      {"../../x", "_____-abc_", "../..-abc (mv)"},     {"a,b", "a_b-abc_", "\"a,b-abc (mv)\""},
      {"=cmd", "_cmd-abc_", "'=cmd-abc (mv)"},         {"-1+2", "-1_2-abc_", "'-1+2-abc (mv)"},
      {"@x\"y", "_x_y-abc_", "\"'@x\"\"y-abc (mv)\""}, {"a\nb", "a_b-abc_", "\"a\nb-abc (mv)\""},
  };
  for (const Case& c : cases) {
    const std::string label = RecordingFormat::ColumnLabel(c.name, "abc");
    const std::string stem = RecordingFormat::NameStem({label}, std::nullopt);
    EXPECT_EQ(stem, c.fileStem) << c.name;
    EXPECT_TRUE(Files::IsSafeName(stem + "1.csv")) << c.name;
    EXPECT_EQ(RecordingFormat::HeaderField(label + " (mv)"), c.headerField) << c.name;
  }
}

TEST(RecordingFormatTest, TheFreeNumberSkipsFilesAndFolders) {
  TempDir dir;
  EXPECT_EQ(RecordingFormat::FreeFileName(dir.Path(), "m-abc_"), "m-abc_1.csv");
  ASSERT_TRUE(Files::SaveAtomic(dir / "m-abc_1.csv", ""));
  ASSERT_TRUE(Files::CreateFolders(dir / "m-abc_2.csv"));
  EXPECT_EQ(RecordingFormat::FreeFileName(dir.Path(), "m-abc_"), "m-abc_3.csv");
  // An empty stem first tries the plain name and adds a number only when that is taken.
  EXPECT_EQ(RecordingFormat::FreeFileName(dir.Path(), ""), "neuron_data.csv");
  ASSERT_TRUE(Files::SaveAtomic(dir / "neuron_data.csv", ""));
  EXPECT_EQ(RecordingFormat::FreeFileName(dir.Path(), ""), "neuron_data_1.csv");
}

}  // namespace
