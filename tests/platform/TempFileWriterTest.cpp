/*
 * Writes real files in temporary folders through Files::TempFileWriter. Create opens a temporary
 * file in the folder, Write appends through a buffer, and Commit gives the file its final name.
 * Because bytes can wait in the buffer, a disc error may show up in Write or only in Commit. The
 * last two tests provoke such errors, one with a replaced write function and one with a kernel
 * limit in a child process.
 */
#include "platform/files/TempFileWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/Files.h"
#include "platform/PlatformState.h"
#include "support/TempDir.h"

namespace {

std::string Read(const std::string& path) {
  auto bytes = Files::LoadBytes(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
}

TEST(TempFileWriterTest, CommitNamesTheFileButNeverReplacesOne) {
  TempDir dir;
  ASSERT_TRUE(Files::SaveAtomic(dir / "taken.csv", "old"));
  Files::TempFileWriter out;
  ASSERT_TRUE(out.Create(dir.Path()));
  EXPECT_EQ(Files::ListFolder(dir.Path()).size(), 2u);  // the temporary file is there from the start
  ASSERT_TRUE(out.Write("a,\r\n"));
  ASSERT_TRUE(out.Write(std::string(70000, 'x')));  // past the buffer: part goes to disc
  // The size includes bytes still in the buffer: 4 for the first write plus 70000.
  EXPECT_EQ(out.Size(), 70004u);

  EXPECT_FALSE(out.Commit(dir / "taken.csv"));
  EXPECT_TRUE(out.TargetTaken());
  EXPECT_EQ(Read(dir / "taken.csv"), "old");
  // The refused commit kept the content, so the same writer can try another name.
  ASSERT_TRUE(out.Commit(dir / "free.csv"));
  EXPECT_EQ(Read(dir / "free.csv"), "a,\r\n" + std::string(70000, 'x'));
  EXPECT_EQ(Files::ListFolder(dir.Path()), (std::vector<std::string>{"free.csv", "taken.csv"}));
}

// A recording is read by other programs: it is made readable like a saved
// file, not with mkstemp's owner-only mode.
TEST(TempFileWriterTest, CommittedFileIsReadableLikeASavedOne) {
  TempDir dir;
  ASSERT_TRUE(Files::SaveAtomic(dir / "saved.csv", "saved"));
  Files::TempFileWriter out;
  ASSERT_TRUE(out.Create(dir.Path()));
  ASSERT_TRUE(out.Write("a,\r\n"));
  ASSERT_TRUE(out.Commit(dir / "recorded.csv"));
  for (const char* name : {"saved.csv", "recorded.csv"}) {
    struct stat st {};
    ASSERT_EQ(stat((dir / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
  }
}

TEST(TempFileWriterTest, DiscardAndDestructionLeaveNothing) {
  TempDir dir;
  {
    // Goes out of scope uncommitted, so its destructor must remove the file; the listing further
    // down covers this writer and the discarded one.
    Files::TempFileWriter out;
    ASSERT_TRUE(out.Create(dir.Path()));
    out.Write("partial");
  }
  Files::TempFileWriter out;
  ASSERT_TRUE(out.Create(dir.Path()));
  out.Discard();
  EXPECT_TRUE(Files::ListFolder(dir.Path()).empty());
  EXPECT_FALSE(out.Create(dir / "missing/"));
  EXPECT_FALSE(out.Reason().empty());
}

ssize_t DiscFull(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

TEST(TempFileWriterTest, AFailedWriteIsReportedWithItsReason) {
  PlatformState platform;  // the failing write goes with it
  TempDir dir;
  Files::TempFileWriter out;
  ASSERT_TRUE(out.Create(dir.Path()));
  Files::TempFileWriter::SetWriteFunction(&DiscFull);
  EXPECT_TRUE(out.Write("small"));  // buffered
  // Commit has to flush the five buffered bytes, and that is where ENOSPC appears.
  EXPECT_FALSE(out.Commit(dir / "r.csv"));
  EXPECT_FALSE(out.TargetTaken());
  EXPECT_NE(out.Reason().find("space"), std::string::npos) << out.Reason();
  out.Discard();
  EXPECT_TRUE(Files::ListFolder(dir.Path()).empty());
}

// A real limit on file size: the kernel refuses the write past it.
TEST(TempFileWriterTest, AFileSizeLimitFailsTheWriteForReal) {
  TempDir dir;
  // The limit applies to a whole process, so a child takes it and the test runner keeps its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process; ignored, it lets the write fail with an error instead.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    Files::TempFileWriter out;
    if (!out.Create(dir.Path())) _exit(2);
    bool failed = false;
    for (int i = 0; i < 10 && !failed; ++i) failed = !out.Write(std::string(65536, 'v'));
    if (!failed) _exit(3);
    out.Discard();
    // _exit runs no destructors, so the child leaves the parent's folder alone and must call
    // Discard itself. Codes 2, 3 and 4 tell which step failed.
    _exit(Files::ListFolder(dir.Path()).empty() ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
