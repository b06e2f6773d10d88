#include "platform/files/TempFileWriter.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files/Files.h"
#include "platform/PlatformState.h"

namespace Files {

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

void TempFileWriter::SetWriteFunction(WriteFunction write) {
  PlatformState::Current().writeFunction = write != nullptr ? write : &::write;
}

TempFileWriter::~TempFileWriter() { Discard(); }

bool TempFileWriter::Fail(int error) {
  failed_ = true;
  reason_ = std::strerror(error);
  return false;
}

bool TempFileWriter::Create(const std::string& folder) {
  Discard();
  failed_ = false;
  reason_.clear();
  size_ = 0;
  std::string pattern = folder + std::string(kRecordingTempPrefix) + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp opens with O_CREAT | O_EXCL: it never opens what is there.
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  // Locked while it is open: another game starting in the folder leaves it.
  ::flock(fd, LOCK_EX | LOCK_NB);
  // mkstemp makes the file the owner's alone; a recording is for other
  // programs to read, like every other file the game writes.
  ::fchmod(fd, 0644);
  fd_ = fd;
  tempPath_ = name.data();
  return true;
}

bool TempFileWriter::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = PlatformState::Current().writeFunction(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool TempFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  buffer_.append(bytes);
  size_ += bytes.size();
  return buffer_.size() < kBufferBytes || Flush();
}

bool TempFileWriter::Commit(const std::string& path) {
  targetTaken_ = false;
  if (tempPath_.empty() || failed_) return false;
  if (fd_ >= 0) {
    const bool written = Flush();
    const bool synced = written && ::fsync(fd_) == 0;
    if (written && !synced) Fail(errno);
    if (::close(fd_) != 0 && !failed_) Fail(errno);
    fd_ = -1;
    if (failed_) return false;
  }
  // A hard link fails when the name is taken, unlike rename.
  if (::link(tempPath_.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) {
      targetTaken_ = true;
      return false;
    }
    // Folders that refuse links: rename without replacing.
    if (::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EEXIST) return Fail(errno);
      targetTaken_ = true;
      return false;
    }
    tempPath_.clear();
    return true;
  }
  ::unlink(tempPath_.c_str());
  tempPath_.clear();
  return true;
}

void TempFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  buffer_.clear();
}

}  // namespace Files
