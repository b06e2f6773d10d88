#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <optional>
#include <filesystem>

#include "platform/files/Files.h"
#include "platform/PlatformState.h"
#include "platform/files/TempFileWriter.h"
#include "support/TempDir.h"

using testing::Contains;
using testing::ElementsAre;

namespace {
// Must return void, because ASSERT_NE leaves the function with a plain return. That ends only this
// helper: the calling test is marked failed but runs on. The length comes from the view, so zero
// bytes are written too.
void WriteRaw(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string ReadRaw(const std::string& path) {
  auto bytes = Files::LoadBytes(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
}
}  // namespace

TEST(FilesPaths, RulesForEveryKindOfPath) {
  ScopedRoots roots;
  // Both paths end in a slash, which is why the expected values below can append a name directly.
  const std::string d = roots.Data().Path(), u = roots.User().Path();
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"kestrel://data/fonts/a.fnt", d + "fonts/a.fnt"},
      {"kestrel://internal/settings.csv", u + "settings.csv"},
      {"kestrel://internal/", u},
      {"images/x.png", d + "images/x.png"},
      {"x.png", d + "x.png"},
      {"./here.txt", "./here.txt"},
      {"/abs/file", "/abs/file"},
      {"https://example.org/x", "https://example.org/x"},
      {"kestrel://other/x", "kestrel://other/x"},
      {"svg+xml.v2://x", "svg+xml.v2://x"},
      {"dir/a://b", d + "dir/a://b"},  // a scheme only counts at the start
      {"1x://b", d + "1x://b"},        // a scheme begins with a letter
      {"c:/x", d + "c:/x"},
      {"", d},
  };
  for (const auto& c : cases) EXPECT_EQ(Files::Resolve(c.in), c.out) << c.in;
}

TEST(FilesPaths, AbsolutePathIsNormalised) {
  ScopedRoots roots;
  // The ".." is cancelled against "logs" in the text of the path; this test never makes such a
  // folder.
  EXPECT_EQ(Files::AbsolutePath("kestrel://internal/logs/../a/./b.txt"), roots.User().Path() + "a/b.txt");
  EXPECT_EQ(Files::AbsolutePath("/x/y/../z"), "/x/z");
  std::string cwd = std::filesystem::current_path().generic_string();
  // A leading "./" means the working directory, not the data root.
  EXPECT_EQ(Files::AbsolutePath("./q"), cwd + "/q");
}

TEST(FilesText, ByteOrderMarksAreHonoured) {
  ScopedRoots roots;
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // Texts with zero bytes are built with an explicit length, as a plain literal would stop at the
  // first one. In pair.txt the little-endian units are D83D and DE00: 0x3D shifted left by 10 is
  // 0xF400, plus 0x200 and 0x10000 gives 0x1F600. In lone.txt a low surrogate without its high
  // half and the odd byte after it each become U+FFFD.
  const Case cases[] = {
      {"plain.txt", "h\xC3\xA9llo", "h\xC3\xA9llo"},
      {"utf8bom.txt", "\xEF\xBB\xBFh\xC3\xA9llo", "h\xC3\xA9llo"},
      {"le.txt", std::string("\xFF\xFEh\0\xE9\0", 6), "h\xC3\xA9"},
      {"be.txt", std::string("\xFE\xFF\0h\0\xE9", 6), "h\xC3\xA9"},
      {"pair.txt", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},  // U+1F600
      {"lone.txt",
       std::string("\xFF\xFE\x00\xDC"
                   "a",
                   5),
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"bomonly.txt", "\xEF\xBB\xBF", ""},
      {"empty.txt", "", ""},
  };
  for (const auto& c : cases) {
    WriteRaw(roots.Data() / c.name, c.bytes);
    auto text = Files::LoadText(c.name);
    // An empty file must give an empty text, not an absent one; the two are told apart here before
    // the value is read.
    ASSERT_TRUE(text) << c.name;
    EXPECT_EQ(*text, c.text) << c.name;
  }
}

TEST(FilesText, UnreadableGivesNothing) {
  ScopedRoots roots;
  // On Linux a folder can be opened for reading and only the read itself fails, so this takes
  // another route to failure than a missing file.
  std::filesystem::create_directory(roots.Data() / "folder");
  EXPECT_FALSE(Files::LoadText("missing.txt"));
  EXPECT_FALSE(Files::LoadBytes("missing.bin"));
  EXPECT_FALSE(Files::LoadText("folder"));
  EXPECT_FALSE(Files::LoadDataLines("missing.txt"));
}

TEST(FilesText, DataLinesLoseCarriageReturns) {
  // Lines are split at "\n" alone, so n newlines give n + 1 entries and a final newline leaves an
  // empty last one. Carriage returns are dropped wherever they stand, even in the middle of a
  // line.
  EXPECT_THAT(Files::SplitDataLines("a\r\nb\n"), ElementsAre("a", "b", ""));
  EXPECT_THAT(Files::SplitDataLines("a\rb"), ElementsAre("ab"));
  EXPECT_THAT(Files::SplitDataLines(""), ElementsAre(""));
  EXPECT_THAT(Files::SplitDataLines("\n\n"), ElementsAre("", "", ""));
  ScopedRoots roots;
  // Were the byte order mark not removed before splitting, its three bytes would stick to the
  // first name. Lines starting with "#" are passed on, so leaving them out is up to the caller.
  WriteRaw(roots.Data() / "list.txt", "\xEF\xBB\xBFone.mc\r\n#two.mc\r\n");
  auto lines = Files::LoadDataLines("list.txt");
  ASSERT_TRUE(lines);
  EXPECT_THAT(*lines, ElementsAre("one.mc", "#two.mc", ""));
}

// Googletest builds a new fixture for each test, so every one starts with its own roots. The
// listings are compared in order, so these tests also rely on ListFolder returning names sorted.
class FilesSave : public testing::Test {
 protected:
  // Entries of the user folder, to see that no temporary file is left.
  std::vector<std::string> Entries() { return Files::ListFolder("kestrel://internal/"); }
  ScopedRoots roots;
};

TEST_F(FilesSave, ReplacesTheOldFile) {
  WriteRaw(roots.User() / "s.csv", "old");
  ASSERT_TRUE(Files::SaveAtomic("kestrel://internal/s.csv", "new text"));
  EXPECT_EQ(ReadRaw("kestrel://internal/s.csv"), "new text");
  // There is no old file this time, and the length of 3 carries the zero byte through the save.
  ASSERT_TRUE(Files::SaveAtomic("kestrel://internal/t.csv", std::string("a\0b", 3)));
  EXPECT_EQ(ReadRaw("kestrel://internal/t.csv"), std::string("a\0b", 3));
  EXPECT_THAT(Entries(), ElementsAre("s.csv", "t.csv"));
}

TEST_F(FilesSave, MissingFolderFails) {
  // A save does not create the folder it is aimed at; callers need CreateFolders first.
  EXPECT_FALSE(Files::SaveAtomic("kestrel://internal/nowhere/s.csv", "x"));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FilesSave, FolderInTheWayFailsAndLeavesNoTemporaryFile) {
  // A file cannot be renamed over a folder, and this one also has something inside that must
  // survive the attempt.
  std::filesystem::create_directories(roots.User() / "busy/inner");
  EXPECT_FALSE(Files::SaveAtomic("kestrel://internal/busy", "x"));
  EXPECT_EQ(Files::TypeOf("kestrel://internal/busy"), Files::FileType::Folder);
  EXPECT_THAT(Entries(), ElementsAre("busy"));
}

TEST_F(FilesSave, FailedWriteKeepsTheOldFile) {
  WriteRaw(roots.User() / "s.csv", "old");
  // A file-size limit makes the write itself fail part-way, even for root.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Only the soft limit is lowered. The hard limit stays as it was, because a process without
  // privileges could not raise it again afterwards.
  rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 4096 bytes cannot fit under a limit of 16. With SIGXFSZ ignored the write returns an error; by
  // default the signal would end the test process.
  bool saved = Files::SaveAtomic("kestrel://internal/s.csv", std::string(4096, 'x'));
  // Lifted before the expectations, so that neither the test's own output nor later tests meet the
  // limit.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadRaw("kestrel://internal/s.csv"), "old");
  EXPECT_THAT(Entries(), ElementsAre("s.csv"));
}

TEST_F(FilesSave, ReadOnlyFolderFailsAndKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  WriteRaw(roots.User() / "s.csv", "old");
  // This takes away the right to add or rename entries in the folder, while s.csv itself stays
  // writable. A save that wrote straight into the old file would succeed here, so the failure
  // shows that a new name in the folder is needed.
  ASSERT_EQ(chmod(roots.User().Path().c_str(), 0555), 0);
  EXPECT_FALSE(Files::SaveAtomic("kestrel://internal/s.csv", "new"));
  // Write permission comes back so that the folder's contents can be removed again later.
  chmod(roots.User().Path().c_str(), 0755);
  EXPECT_EQ(ReadRaw("kestrel://internal/s.csv"), "old");
  EXPECT_THAT(Entries(), ElementsAre("s.csv"));
}

// Takes a few bytes, then finds the disc full: a save that dies midway.
ssize_t FewBytesThenDiscFull(int fd, const void* data, size_t size) {
  // Even calls write at most 5 bytes and odd calls fail, which relies on the writer calling again
  // after a short write: of 4096 bytes 5 go out, and the call for the other 4091 fails. The count
  // is never reset, so a further user must make sure it starts on an even call.
  static int calls = 0;
  if (calls++ % 2 == 0) return ::write(fd, data, std::min<size_t>(size, 5));
  // The expected reason is built from strerror(ENOSPC), so errno has to be set just as the real
  // write would set it.
  errno = ENOSPC;
  return -1;
}

TEST_F(FilesSave, AWriterThatFailsMidwayKeepsTheOldFileAndGivesTheReason) {
  WriteRaw(roots.User() / "s.csv", "old");
  std::string reason;
  Files::TempFileWriter::SetWriteFunction(&FewBytesThenDiscFull);
  const bool saved = Files::SaveAtomic("kestrel://internal/s.csv", std::string(4096, 'x'), reason);
  // Cleared before anything is checked, so that no later save in this process goes through the
  // failing function.
  Files::TempFileWriter::SetWriteFunction(nullptr);
  EXPECT_FALSE(saved);
  EXPECT_EQ(reason, "cannot write: " + std::string(std::strerror(ENOSPC)));
  EXPECT_EQ(ReadRaw("kestrel://internal/s.csv"), "old");
  EXPECT_THAT(Entries(), ElementsAre("s.csv"));
}

TEST_F(FilesSave, StaleTemporariesOfTheGamesOwnPatternGo) {
  namespace fs = std::filesystem;
  // A name matches when ".save-" or ".recording-" is followed by exactly six letters or digits. So
  // "abc12" is too short, "abc1234" too long, and "ab.c12" has six characters but one is a dot.
  // The prefix must also open the file name, which rules out "x.save-abc123".
  const struct {
    const char* path;
    bool removed;
  } cases[] = {
      {".save-Ab3xY9", true},
      {"creatures/.save-000000", true},
      {"levels/reef/.save-zzzzzz", true},
      {"recordings/.recording-Q1w2E3", true},
      {".save-abc12", false},
      {".save-abc1234", false},
      {".save-ab.c12", false},
      {"save-abc123", false},
      {"x.save-abc123", false},
      {".recording-abc12", false},
      {"creatures/fish.json", false},
      {".saved-abc123", false},
  };
  for (const auto& c : cases) {
    const std::string path = roots.User() / c.path;
    // Cuts the path at its last slash to get the parent. For a name at the top level that is the
    // user folder, and creating a folder that exists is no error.
    fs::create_directories(path.substr(0, path.rfind('/')));
    WriteRaw(path, "x");
  }
  // A folder reached through a link is not the game's: it is left alone.
  TempDir elsewhere;
  // "linked" has six letters, so the name fits the pattern and only the link in the way keeps this
  // file from being removed.
  WriteRaw(elsewhere / ".save-linked", "x");
  fs::create_directory_symlink(elsewhere.Path(), roots.User() / "linked");

  // A recording that another game in the same folder still makes is held
  // open by it: it stays, and is kept when that game stops it.
  Files::TempFileWriter held;
  // The recordings folder is there already, made by the loop above for one of the cases.
  ASSERT_TRUE(held.Create(std::string(roots.User() / "recordings") + "/"));
  ASSERT_TRUE(held.Write("time (sec),\n"));

  const Files::TidiedTemporaries tidied = Files::TidyStaleTemporaries("kestrel://internal/", "incomplete");
  // Four cases are marked as removed but only three are counted: the recording loses its temporary
  // name by being renamed, not deleted.
  EXPECT_EQ(tidied.removed, 3);
  EXPECT_THAT(tidied.kept, ElementsAre(roots.User() / "recordings/incomplete.csv"));  // the recording: see below
  for (const auto& c : cases) EXPECT_EQ(fs::exists(roots.User() / c.path), !c.removed) << c.path;
  // Commits only after the tidy, which shows that the tidy neither renamed nor deleted the file
  // still being written.
  ASSERT_TRUE(held.Commit(roots.User() / "recordings/kept.csv"));
  EXPECT_EQ(ReadRaw("kestrel://internal/recordings/kept.csv"), "time (sec),\n");
  EXPECT_TRUE(fs::exists(elsewhere / ".save-linked"));
  // A folder that does not exist counts as having nothing to tidy.
  EXPECT_EQ(Files::TidyStaleTemporaries("kestrel://internal/nowhere/", "incomplete").removed, 0);
}

// A recording a killed run left under its temporary name is the only copy
// of what it recorded: it is kept under a name that says it is unfinished,
// never over another file; one that holds nothing goes.
TEST_F(FilesSave, ARecordingLeftByAKilledRunIsKeptAsIncomplete) {
  namespace fs = std::filesystem;
  // The last row breaks off without a line end, as when a run dies in the middle of a write. The
  // bytes are expected back unchanged, with the partial row neither cut off nor completed.
  const std::string rows = "time (sec),motor-abc (mv),\r\n0.0,-70.0,\r\n0.016000000759959221,-65.3";
  const struct {
    const char* what;
    const char* temporary;
    std::string bytes;
    const char* keptAs;  // "" when it goes
  } cases[] = {
      {"beside one kept before", "recordings/.recording-a1B2c3", rows, "recordings/incomplete_2.csv"},
      {"in a folder the player chose", "creatures/mine/.recording-000000", "time (sec),\r\n",
       "creatures/mine/incomplete.csv"},
      {"empty: nothing to keep", "levels/.recording-zzzzzz", "", ""},
  };
  for (const auto& c : cases) {
    fs::create_directories(fs::path(roots.User() / c.temporary).parent_path());
    WriteRaw(roots.User() / c.temporary, c.bytes);
  }
  // Written after the loop, which makes the recordings folder. It takes the first choice of name,
  // so the recording beside it has to become incomplete_2.csv; in creatures/mine that name is free
  // and no number is added.
  WriteRaw(roots.User() / "recordings/incomplete.csv", "an earlier one");
  const Files::TidiedTemporaries tidied = Files::TidyStaleTemporaries("kestrel://internal/", "incomplete");
  // Three temporaries went in: the empty one is deleted and the two with content are renamed.
  EXPECT_EQ(tidied.removed, 1);
  EXPECT_EQ(tidied.kept.size(), 2u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(fs::exists(roots.User() / c.temporary));
    if (*c.keptAs == '\0') continue;
    EXPECT_THAT(tidied.kept, Contains(roots.User() / c.keptAs));
    EXPECT_EQ(ReadRaw(roots.User() / c.keptAs), c.bytes);
  }
  EXPECT_EQ(ReadRaw(roots.User() / "recordings/incomplete.csv"), "an earlier one");
}

TEST(FilesText, ACappedReadRefusesALargerFileBeforeReadingIt) {
  ScopedRoots roots;
  // The limit used below is 64 bytes: a file of exactly 64 passes and one of 65 is refused. The
  // third file is also 64 bytes on disc, 3 for the mark and 61 of text, and only the 61 come back.
  WriteRaw(roots.User() / "at.json", std::string(64, 'a'));
  WriteRaw(roots.User() / "over.json", std::string(65, 'a'));
  WriteRaw(roots.User() / "bom.json", "\xEF\xBB\xBF" + std::string(61, 'b'));
  std::filesystem::create_directory(roots.User() / "folder");
  // An ordinary open of a pipe for reading blocks until someone opens it for writing. Nobody does
  // here, so such a read would hang the test.
  ASSERT_EQ(mkfifo((roots.User() / "pipe").c_str(), 0644), 0);
  // The tooLarge flag is set only for a file over the limit, so a caller can tell that apart from
  // a file that is missing or is no regular file.
  const struct {
    const char* name;
    std::optional<std::string> text;
    bool tooLarge;
  } cases[] = {
      {"at.json", std::string(64, 'a'), false},  {"over.json", std::nullopt, true},
      {"bom.json", std::string(61, 'b'), false}, {"missing.json", std::nullopt, false},
      {"folder", std::nullopt, false},           {"pipe", std::nullopt, false},  // never waits for a writer
  };
  for (const auto& c : cases) {
    const Files::CappedText read = Files::LoadTextWithin("kestrel://internal/" + std::string(c.name), 64);
    EXPECT_EQ(read.text, c.text) << c.name;
    EXPECT_EQ(read.tooLarge, c.tooLarge) << c.name;
  }
}

TEST_F(FilesSave, KeepsTheOldFilesPermissions) {
  WriteRaw(roots.User() / "s.csv", "old");
  // Set explicitly, because the mode WriteRaw leaves depends on the umask. The save puts a new
  // file in the old one's place, so the mode has to be carried over.
  chmod((roots.User() / "s.csv").c_str(), 0640);
  ASSERT_TRUE(Files::SaveAtomic("kestrel://internal/s.csv", "new"));
  struct stat st {};
  ASSERT_EQ(stat((roots.User() / "s.csv").c_str(), &st), 0);
  // st_mode also holds the file type; the mask leaves just the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(FilesFolders, TypesFoldersCopyDeleteList) {
  ScopedRoots roots;
  const std::string u = "kestrel://internal/";
  EXPECT_EQ(Files::TypeOf(u + "a"), Files::FileType::None);
  ASSERT_TRUE(Files::CreateFolders(u + "a/b/c"));
  EXPECT_TRUE(Files::CreateFolders(u + "a/b/c"));  // already there
  EXPECT_EQ(Files::TypeOf(u + "a/b/c"), Files::FileType::Folder);

  ASSERT_TRUE(Files::SaveAtomic(u + "a/f.txt", "one"));
  EXPECT_EQ(Files::TypeOf(u + "a/f.txt"), Files::FileType::File);
  EXPECT_FALSE(Files::CreateFolders(u + "a/f.txt/x"));  // a file in the way

  ASSERT_TRUE(Files::SaveAtomic(u + "a/g.txt", "two"));
  EXPECT_TRUE(Files::CopyFile(u + "a/f.txt", u + "a/g.txt"));  // replaces
  EXPECT_EQ(ReadRaw(u + "a/g.txt"), "one");
  EXPECT_FALSE(Files::CopyFile(u + "a/missing", u + "a/h.txt"));
  EXPECT_FALSE(Files::CopyFile(u + "a/b", u + "a/h.txt"));  // a folder is not copied
  EXPECT_FALSE(Files::CopyFile(u + "a/f.txt", u + "nowhere/h.txt"));
  // Shows that none of the three failed copies left an h.txt behind, and that the saves left no
  // temporaries.
  EXPECT_THAT(Files::ListFolder(u + "a"), ElementsAre("b", "f.txt", "g.txt"));

  EXPECT_TRUE(Files::DeleteFile(u + "a/g.txt"));
  // Deleting what is already gone reports failure, so a caller that does not mind must ignore the
  // result.
  EXPECT_FALSE(Files::DeleteFile(u + "a/g.txt"));
  EXPECT_FALSE(Files::DeleteFile(u + "a/b"));  // folders are never deleted
  EXPECT_EQ(Files::TypeOf(u + "a/b"), Files::FileType::Folder);
  EXPECT_THAT(Files::ListFolder(u + "a"), ElementsAre("b", "f.txt"));
  EXPECT_TRUE(Files::ListFolder(u + "missing").empty());
}

TEST(FilesStreams, AppendAndTruncate) {
  ScopedRoots roots;
  const std::string log = "kestrel://internal/log.txt";
  EXPECT_TRUE(Files::AppendToFile(log, "abc\r\n"));
  // The first call had to create the file; this one adds to its end. Line ends are written as
  // given.
  EXPECT_TRUE(Files::AppendToFile(log, "def\r\n"));
  EXPECT_EQ(ReadRaw(log), "abc\r\ndef\r\n");

  Files::OutStream out;
  EXPECT_FALSE(out.Write("x"));  // not open
  ASSERT_TRUE(out.Open(log, Files::OutStream::Mode::Append));
  EXPECT_TRUE(out.Write(std::vector<uint8_t>{'g', 0, 'h'}));
  Files::OutStream moved = std::move(out);
  // The moved-from stream must give up the file, or both objects would try to close it.
  EXPECT_FALSE(out.IsOpen());
  EXPECT_TRUE(moved.Close());
  // Two lines of 5 bytes and the 3 from the vector make 13, with the zero byte among them.
  EXPECT_EQ(ReadRaw(log), std::string("abc\r\ndef\r\ng\0h", 13));

  // A closed stream may be opened again, in another mode too; Truncate drops the earlier 13 bytes.
  ASSERT_TRUE(moved.Open(log, Files::OutStream::Mode::Truncate));
  EXPECT_TRUE(moved.Write("fresh"));
  EXPECT_TRUE(moved.Close());
  EXPECT_EQ(ReadRaw(log), "fresh");

  EXPECT_FALSE(moved.Open("kestrel://internal/nowhere/x.txt", Files::OutStream::Mode::Append));
  EXPECT_FALSE(Files::AppendToFile("kestrel://internal/nowhere/x.txt", "x"));
}

TEST(FilesNames, SafeNames) {
  // Accepted names consist of ASCII letters, digits, "_" and "-", with at most one dot.
  const char* accepted[] = {"creature.json", "My_Creature-2", "a", "level1.mc", "A.B", "x-y_z.txt"};
  for (const char* name : accepted) EXPECT_TRUE(Files::IsSafeName(name)) << name;
  // The dot may be neither first nor last, and a second one is refused even when the two are
  // apart, as in "a.b.c". These are std::string so that the zero byte after "nul" reaches the
  // check.
  const std::string refused[] = {
      "",
      ".",
      "..",
      ".hidden",
      "a..b",
      "a.b.c",
      "name.",
      "../x",
      "a/b",
      "a\\b",
      "/abs",
      "sp ace",
      "tab\t",
      "nul" + std::string(1, '\0'),
      "caf\xC3\xA9",
      "a:b",
      "~home",
      "*",
      std::string(256, 'a'),
  };
  for (const auto& name : refused) EXPECT_FALSE(Files::IsSafeName(name)) << name;
  // 255 is the longest name accepted; the 256 above is one too many.
  EXPECT_TRUE(Files::IsSafeName(std::string(255, 'a')));
}

TEST(FilesNames, JoinSafeStaysUnderTheRoot) {
  ScopedRoots roots;
  // The result keeps the root as the caller wrote it, unresolved, and gets a slash only where one
  // is lacking.
  EXPECT_EQ(Files::JoinSafe("kestrel://internal/creatures", "bob.json"), "kestrel://internal/creatures/bob.json");
  EXPECT_EQ(Files::JoinSafe("kestrel://internal/creatures/", "bob.json"), "kestrel://internal/creatures/bob.json");
  EXPECT_EQ(Files::JoinSafe("/tmp/x", "y"), "/tmp/x/y");
  EXPECT_EQ(Files::JoinSafe("kestrel://internal/creatures", "../settings.csv"), std::nullopt);
  EXPECT_EQ(Files::JoinSafe("kestrel://internal/creatures", ".."), std::nullopt);
  EXPECT_EQ(Files::JoinSafe("kestrel://internal/creatures", "a/b"), std::nullopt);
  // An empty root is refused here, although Resolve takes an empty name to be the data root.
  EXPECT_EQ(Files::JoinSafe("", "a"), std::nullopt);
}

// The player's folder holds links; only those that stay inside it pass.
TEST(FilesNames, JoinSafeFollowsLinksAndStaysUnderTheRealRoot) {
  ScopedRoots roots;
  TempDir outside;
  namespace fs = std::filesystem;
  const std::string u = roots.User().Path();
  fs::create_directories(u + "levels/reef");
  fs::create_directories(outside / "elsewhere");
  WriteRaw(outside / "secret.json", "[]");
  WriteRaw(u + "levels/reef/map.json", "{}");
  fs::create_symlink(outside / "elsewhere", u + "levels/away");           // a folder pointing out
  fs::create_symlink(outside / "secret.json", u + "levels/secret.json");  // a file pointing out
  // The target is never made. Its place outside is what counts, since a save through the link
  // could create the file there.
  fs::create_symlink(outside / "gone", u + "levels/dangling");            // pointing out at nothing yet
  fs::create_symlink("reef", u + "levels/alias");                         // pointing inside
  // Climbs out of levels twice but ends in levels/reef, so only the final place may decide.
  fs::create_symlink("../levels/reef/../../levels/reef", u + "levels/roundabout");
  fs::create_symlink("loop", u + "levels/loop");
  // Leads to the user folder, one above levels, although the link itself lies inside.
  fs::create_symlink("..", u + "levels/up");
  // The root itself reached through a link: its real folder is the root.
  fs::create_symlink(u + "levels", outside / "linked-levels");
  // A folder of the player's that is itself a link out: its real folder is
  // the root, and a link under it that leads out of that is refused too.
  fs::create_directories(outside / "shelf/inner");
  fs::create_symlink(outside / "shelf", u + "shelf");
  fs::create_symlink(outside / "elsewhere", outside / "shelf/away");
  // The game's own data may be laid out with links, as a package shares its fonts.
  fs::create_directories(outside / "shared-fonts");
  fs::create_symlink(outside / "shared-fonts", roots.Data().Path() + "fonts");

  const std::string levels = "kestrel://internal/levels";
  const struct {
    std::string root, name;
    bool accepted;
  } cases[] = {
      {levels, "reef", true},
      {levels, "newlevel", true},  // a folder a first save makes
      {levels + "/reef", "map.json", true},
      {levels + "/reef", "missing.json", true},
      {levels + "/newlevel", "map.json", true},  // under a folder not made yet
      {levels, "alias", true},
      {levels + "/alias", "map.json", true},
      {levels, "roundabout", true},
      {outside / "linked-levels", "reef", true},
      {"kestrel://internal/shelf", "inner", true},
      {"kestrel://internal/shelf", "away", false},
      {levels, "away", false},
      {levels, "secret.json", false},
      {levels, "dangling", false},
      {levels, "loop", false},
      {levels, "up", false},  // the root itself is no file under it
      {"kestrel://data", "fonts", true},
      {"kestrel://data/fonts", "a.fnt", true},
      {"kestrel://data", "..", false},
  };
  for (const auto& c : cases) {
    const auto joined = Files::JoinSafe(c.root, c.name);
    EXPECT_EQ(joined.has_value(), c.accepted) << c.root << " + " << c.name;
    if (joined) {
      // An accepted join gives back the path as written, links included, not the real path it was
      // checked by.
      EXPECT_EQ(*joined, c.root + "/" + c.name);
    }
  }
  // The real path follows every link, and takes a missing tail as written.
  EXPECT_EQ(Files::RealPath(levels + "/alias/map.json"), fs::canonical(u + "levels/reef/map.json").string());
  EXPECT_EQ(Files::RealPath(levels + "/away/new/x"), fs::canonical(outside / "elsewhere").string() + "/new/x");
  EXPECT_EQ(Files::RealPath(levels + "/loop"), std::nullopt);
  EXPECT_FALSE(Files::StaysUnder("", u + "levels/reef"));
}

TEST(FilesRoots, BesideTheExecutable) {
  PlatformState platform;  // the roots set here go with it
  std::string dir = Files::ExecutableDir();
  // Stops the test here, because back() on an empty string is undefined.
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(Files::TypeOf(dir), Files::FileType::Folder);
  // Noted before InitRootsBesideExecutable, after which the folder exists either way. The clean-up
  // below then removes it only if this test brought it about.
  bool hadInternal = Files::TypeOf(dir + "internal") == Files::FileType::Folder;
  EXPECT_TRUE(Files::InitRootsBesideExecutable());
  EXPECT_EQ(Files::DataRoot(), dir + "data/");
  EXPECT_EQ(Files::UserRoot(), dir + "internal/");
  EXPECT_EQ(Files::TypeOf("kestrel://internal/"), Files::FileType::Folder);
  if (!hadInternal) std::filesystem::remove(dir + "internal");
}

TEST(FilesRoots, AnEmptyRootIsRefusedAndNeverMeansTheFileSystemRoot) {
  ScopedRoots roots;
  const std::string data = Files::DataRoot(), user = Files::UserRoot();
  testing::internal::CaptureStdout();
  // Roots get a slash appended, as the last check shows, so an empty one accepted here would turn
  // into "/".
  EXPECT_FALSE(Files::SetUserRoot(""));
  EXPECT_FALSE(Files::SetDataRoot(""));
  const std::string printed = testing::internal::GetCapturedStdout();
  // A refused root leaves the earlier one in force.
  EXPECT_EQ(Files::UserRoot(), user);
  EXPECT_EQ(Files::DataRoot(), data);
  EXPECT_THAT(printed, testing::HasSubstr("ERROR: refused an empty user-data folder"));
  EXPECT_THAT(printed, testing::HasSubstr("ERROR: refused an empty game data folder"));
  EXPECT_TRUE(Files::SetUserRoot(user + "sub"));
  EXPECT_EQ(Files::UserRoot(), user + "sub/");
}
