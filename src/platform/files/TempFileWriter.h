#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace Files {

// A file written under a temporary name in its final folder and given its
// real name only when done, so a half-written file never carries a real
// name and an existing file is never replaced. The temporary file is made
// exclusively (nothing already there is opened), writes go through a
// buffer, and a failed write reports the system's reason.
class TempFileWriter {
 public:
  // The system call every flush goes through (tests swap it to fail).
  using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
  static void SetWriteFunction(WriteFunction write);

  TempFileWriter() = default;
  // Discards a file that was never committed.
  ~TempFileWriter();
  TempFileWriter(const TempFileWriter&) = delete;
  TempFileWriter& operator=(const TempFileWriter&) = delete;

  // Makes an empty temporary file in the folder (a path ending in "/").
  // False with the reason when it cannot be made.
  bool Create(const std::string& folder);
  // Appends bytes; the buffer goes to disc once it holds 64 KiB. False
  // (and the reason kept) once any write failed.
  bool Write(std::string_view bytes);
  // Flushes, closes and renames the file to the path unless something is
  // there already: then false and `Exists()` tells why; the file stays
  // temporary and can be committed under another name.
  bool Commit(const std::string& path);
  // Closes and deletes the temporary file.
  void Discard();

  bool IsOpen() const { return fd_ >= 0 || !tempPath_.empty(); }
  // Bytes accepted since Create, buffered or on disc.
  uint64_t Size() const { return size_; }
  const std::string& Reason() const { return reason_; }
  const std::string& TempPath() const { return tempPath_; }
  // The last Commit found its target taken.
  bool TargetTaken() const { return targetTaken_; }

 private:
  bool Flush();
  bool Fail(int error);

  int fd_ = -1;
  std::string tempPath_;
  std::string buffer_;
  std::string reason_;
  uint64_t size_ = 0;
  bool failed_ = false;
  bool targetTaken_ = false;
};

}  // namespace Files
