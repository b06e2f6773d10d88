/*
 * Turns game paths into file-system paths and does the game's file work on them. Resolve applies
 * the data and user roots kept in PlatformState, so those have to be set before paths that depend
 * on them are used. SaveAtomic and CopyFile meet in ReplaceFile, which writes a temporary file and
 * renames it; TidyStaleTemporaries later recognises leftovers by name and by lock. For names from
 * outside, JoinSafe picks between a check that follows links (RealPath, StaysUnder) and one on the
 * path's text alone.
 */
#include "platform/files/Files.h"

#include "platform/ConsolePrint.h"
#include "platform/PlatformState.h"
#include "platform/data/Utf8.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
const std::string kDataScheme = "kestrel://data/";
const std::string kUserScheme = "kestrel://internal/";

// Besides allowing plain concatenation, the slash makes prefix tests compare whole folder names:
// "/a/b/" is no prefix of "/a/bc/".
std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool SetRoot(std::string& root, const std::string& dir, const char* what) {
  if (dir.empty()) {
    ConsolePrint(std::string("ERROR: refused an empty ") + what + " folder; it stays '" + root + "'");
    return false;
  }
  root = WithSlash(dir);
  return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// UTF-16 after its mark; unpaired surrogates and an odd last byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  constexpr uint32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(bytes.size());
  // Reads two bytes, so the caller must make sure that i + 1 is still inside the text.
  auto unit = [&](size_t i) -> uint32_t {
    auto b0 = static_cast<uint8_t>(bytes[i]);
    auto b1 = static_cast<uint8_t>(bytes[i + 1]);
    return bigEndian ? (uint32_t(b0) << 8 | b1) : (uint32_t(b1) << 8 | b0);
  };
  size_t i = 0;
  while (i + 1 < bytes.size()) {
    uint32_t u = unit(i);
    i += 2;
    // A high surrogate needs a low one after it. When the next unit is something else it is not
    // consumed, and the next round decodes it in its own right.
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < bytes.size()) {
        uint32_t low = unit(i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          i += 2;
          // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
          continue;
        }
      }
      AppendUtf8(out, kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

// Through the platform's write seam, so tests can make a save fail midway.
bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  // A write may take only part of the bytes, so the loop goes on from where it stopped. Empty
  // input succeeds without a write.
  while (left > 0) {
    ssize_t n = PlatformState::Current().writeFunction(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so one is supplied for the caller to report.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// The rename is only lasting once the folder's entry is on disc too.
void SyncFolder(const fs::path& dir) {
  // A failure here goes unreported: the rename has already happened and the new file is in place.
  // An empty dir means the target was a bare name in the working folder.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes the bytes to a fresh temporary file beside the target and renames
// it over the target. The temporary file never survives a failure; the
// reason names the step that failed and the system's words for it.
bool ReplaceFile(const std::string& target, std::string_view bytes, std::string* reason) {
  fs::path targetPath(target);
  fs::path dir = targetPath.parent_path();
  // The temporary sits in the target's folder because a rename cannot cross file systems.
  std::string pattern =
      (dir.empty() ? std::string(".") : dir.string()) + "/" + std::string(Files::kSaveTempPrefix) + "XXXXXX";
  auto fail = [&](const char* step, int error) {
    if (reason != nullptr) *reason = std::string(step) + ": " + std::strerror(error);
    return false;
  };
  // mkostemp writes the chosen letters over the X's, so from here on pattern is the temporary's
  // real name.
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot make a temporary file", errno);
  // Locked while it is written: another game starting in the folder leaves it.
  ::flock(fd, LOCK_EX | LOCK_NB);

  // mkostemp creates the file readable by its owner alone. A new file gets 0644 instead, and a
  // replaced one keeps the permission bits it had.
  mode_t mode = 0644;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
  ::fchmod(fd, mode);

  // Names the first step that failed; while it is null, all has gone well so far and the next step
  // may run.
  const char* step = nullptr;
  int error = 0;
  if (!WriteAll(fd, bytes)) {
    step = "cannot write";
  } else if (::fsync(fd) != 0) {
    step = "cannot flush to disc";
  }
  // Taken before close, which could overwrite errno.
  if (step != nullptr) error = errno;
  if (::close(fd) != 0 && step == nullptr) {
    step = "cannot close";
    error = errno;
  }
  // Up to this point the target still has its old contents; the rename swaps in the new ones in a
  // single step.
  if (step == nullptr && ::rename(pattern.c_str(), target.c_str()) != 0) {
    step = "cannot rename";
    error = errno;
  }
  if (step != nullptr) {
    ::unlink(pattern.c_str());
    return fail(step, error);
  }
  SyncFolder(dir);
  return true;
}

// mkstemp's six letters and digits after one of the game's own prefixes.
bool IsOwnTemporaryName(const std::string& name) {
  for (std::string_view prefix : {Files::kSaveTempPrefix, Files::kRecordingTempPrefix}) {
    // The exact length keeps other files out: ".save-aB3xY9" has the 12 characters needed, while
    // ".save-notes.txt" has 15 and is passed over.
    if (name.size() != prefix.size() + 6 || !StartsWith(name, prefix)) continue;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); });
  }
  return false;
}

// Works on the text alone: the path need not exist, and ".." removes the part before it even when
// that part is a link. RealPath is the counterpart that follows links.
std::string Normalised(const std::string& path) {
  return fs::absolute(fs::path(path)).lexically_normal().generic_string();
}
}  // namespace

namespace Files {

bool SetDataRoot(const std::string& dir) { return SetRoot(PlatformState::Current().files.dataRoot, dir, "game data"); }
bool SetUserRoot(const std::string& dir) { return SetRoot(PlatformState::Current().files.userRoot, dir, "user-data"); }
const std::string& DataRoot() { return PlatformState::Current().files.dataRoot; }
const std::string& UserRoot() { return PlatformState::Current().files.userRoot; }

std::string ExecutableDir() {
  std::error_code ec;
  // This link leads to the running program whatever the working folder is.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return WithSlash(exe.parent_path().generic_string());
}

bool InitRootsBesideExecutable() {
  std::string dir = ExecutableDir();
  if (dir.empty()) return false;
  SetDataRoot(dir + "data/");
  SetUserRoot(dir + "internal/");
  // Only the user folder is made; whether "data/" exists is not checked.
  return CreateFolders(UserRoot());
}

bool HasScheme(std::string_view path) {
  if (path.empty() || !IsAsciiAlpha(path[0])) return false;
  for (size_t i = 1; i < path.size(); ++i) {
    char c = path[i];
    if (c == ':') return path.substr(i).rfind("://", 0) == 0;
    if (!(IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.')) return false;
  }
  return false;
}

std::string Resolve(const std::string& path) {
  const PlatformState& state = PlatformState::Current();
  if (StartsWith(path, kDataScheme)) return state.files.dataRoot + path.substr(kDataScheme.size());
  if (StartsWith(path, kUserScheme)) return state.files.userRoot + path.substr(kUserScheme.size());
  if (HasScheme(path) || StartsWith(path, "./") || StartsWith(path, "/")) return path;
  return state.files.dataRoot + path;
}

std::string AbsolutePath(const std::string& path) { return Normalised(Resolve(path)); }

std::optional<std::vector<uint8_t>> LoadBytes(const std::string& path) {
  std::FILE* f = std::fopen(Resolve(path).c_str(), "rb");
  if (!f) return std::nullopt;
  // An empty file gives an empty vector, which callers can tell from nothing.
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread returns 0 both at the end and on an error, and only ferror tells them apart.
  bool failed = std::ferror(f) != 0;  // a folder opens but does not read
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

// Without a mark the bytes are returned as they are, with no check that they are valid UTF-8. The
// mark itself is cut off before conversion, so FF FE 41 00 gives "A".
std::string DecodeText(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (StartsWith(bytes, "\xFF\xFE")) return Utf16ToUtf8(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF")) return Utf16ToUtf8(bytes.substr(2), true);
  return std::string(bytes);
}

std::optional<std::string> LoadText(const std::string& path) {
  auto bytes = LoadBytes(path);
  if (!bytes) return std::nullopt;
  return DecodeText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::vector<std::string> SplitDataLines(std::string_view text) {
  // Starting with one line keeps lines.back() valid and makes empty text give one empty line.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

std::optional<std::vector<std::string>> LoadDataLines(const std::string& path) {
  auto text = LoadText(path);
  if (!text) return std::nullopt;
  return SplitDataLines(*text);
}

bool SaveAtomic(const std::string& path, std::string_view bytes) { return ReplaceFile(Resolve(path), bytes, nullptr); }

bool SaveAtomic(const std::string& path, std::string_view bytes, std::string& reason) {
  return ReplaceFile(Resolve(path), bytes, &reason);
}

TidiedTemporaries TidyStaleTemporaries(const std::string& folder, const std::string& keptRecording) {
  std::error_code ec;
  // Links are not followed: only the folder's own tree is touched.
  fs::recursive_directory_iterator it(Resolve(folder), fs::directory_options::skip_permission_denied, ec);
  TidiedTemporaries tidied;
  // Renaming during the walk would add names to a folder that is still being read.
  std::vector<fs::path> recordings;  // renamed once the walk is done
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // is_regular_file follows links, so a link to a file has to be ruled out separately.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string name = it->path().filename().string();
    if (!IsOwnTemporaryName(name)) continue;
    // One that a running game (another in the same folder) still writes is
    // locked by it.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info {};
    // Getting the lock shows that no game holding it is still writing. LOCK_NB makes a busy file
    // fail at once instead of stalling the walk, and the close below releases the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The size is read under the lock, when a writer that uses the lock can no longer change it.
      if (StartsWith(name, kRecordingTempPrefix) && ::fstat(fd, &info) == 0 && info.st_size > 0) {
        recordings.push_back(it->path());
      } else {
        tidied.removed += ::unlink(it->path().c_str()) == 0 ? 1 : 0;
      }
    }
    ::close(fd);
  }
  for (const fs::path& recording : recordings) {
    const std::string kept =
        RenameToFreeName(recording.string(), (recording.parent_path() / keptRecording).string(), "_", ".csv", 999);
    // A recording that could not be renamed keeps its temporary name, so a later call can try
    // again.
    if (!kept.empty()) tidied.kept.push_back(kept);
  }
  return tidied;
}

CappedBytes LoadPlainFileWithin(const std::string& path, size_t maxBytes) {
  CappedBytes result;
  // Without O_NONBLOCK, opening a pipe that has no writer would hang here, before the check for a
  // plain file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.why = "cannot be opened";
    return result;
  }
  struct stat info {};
  // Only plain files: a pipe or a device could hand out bytes without end.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result.why = "is not a plain file";
    return result;
  }
  // The file may grow after the look at its size: the read stops past the cap.
  std::string bytes;
  // A file already over the cap skips the read and is reported below.
  if (static_cast<uintmax_t>(info.st_size) <= maxBytes) {
    char buf[65536];
    // Reading goes on when the size equals the cap, since only another read shows whether the file
    // ends there. The buffer can pass the cap by at most one read of 65536 bytes.
    while (bytes.size() <= maxBytes) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result.why = "cannot be read";
      if (n <= 0) break;
      bytes.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (!result.why.empty()) return result;
  // The first test catches a file that was too large from the start, the second one that grew
  // while it was read.
  if (static_cast<uintmax_t>(info.st_size) > maxBytes || bytes.size() > maxBytes) {
    result.tooLarge = true;
    result.why = "is larger than " + std::to_string(maxBytes) + " bytes";
    return result;
  }
  result.bytes = std::move(bytes);
  return result;
}

// The cap counts bytes as stored. UTF-16 text can grow when converted, since a two-byte unit may
// need three bytes in UTF-8, so the text may be longer than maxBytes.
CappedText LoadTextWithin(const std::string& path, size_t maxBytes) {
  CappedBytes read = LoadPlainFileWithin(Resolve(path), maxBytes);
  CappedText result;
  result.tooLarge = read.tooLarge;
  if (read.bytes) result.text = DecodeText(*read.bytes);
  return result;
}

// File means anything that exists and is not a folder, pipes and devices included. Links are
// followed, so one that points nowhere gives None.
FileType TypeOf(const std::string& path) {
  std::error_code ec;
  auto status = fs::status(Resolve(path), ec);
  if (ec) return FileType::None;
  if (fs::is_directory(status)) return FileType::Folder;
  if (fs::exists(status)) return FileType::File;
  return FileType::None;
}

bool CreateFolders(const std::string& path) {
  std::error_code ec;
  std::string real = Resolve(path);
  fs::create_directories(real, ec);
  // create_directories also returns false when the folder was there already, so the folder itself
  // is looked at instead.
  return fs::is_directory(real, ec);
}

// The source is read whole before the target is touched, so copying a file onto itself works.
// Permissions come from ReplaceFile: the old target's or 0644, not the source's.
bool CopyFile(const std::string& from, const std::string& to) {
  if (TypeOf(from) != FileType::File) return false;
  auto bytes = LoadBytes(from);
  if (!bytes) return false;
  return ReplaceFile(Resolve(to), std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                     nullptr);
}

// TypeOf follows links but unlink does not: for a link to a file, the link goes and the file
// stays.
bool DeleteFile(const std::string& path) {
  if (TypeOf(path) != FileType::File) return false;
  return ::unlink(Resolve(path).c_str()) == 0;
}

// Stricter than TypeOf: a pipe or device counts as a File there but has no size here.
std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat info {};
  if (::stat(Resolve(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

bool RenameFileTo(const std::string& from, const std::string& to) {
  if (TypeOf(from) != FileType::File) return false;
  // A hard link fails on an existing name, so nothing is replaced; the old
  // name then goes.
  const std::string source = Resolve(from), target = Resolve(to);
  if (::link(source.c_str(), target.c_str()) != 0) return false;
  // If the old name cannot be removed, the new one is taken back, so that the file is not left
  // under two names.
  if (::unlink(source.c_str()) != 0) {
    ::unlink(target.c_str());
    return false;
  }
  return true;
}

std::string RenameToFreeName(const std::string& from, const std::string& base, const std::string& separator,
                             const std::string& extension, int tries) {
  for (int n = 1; n <= tries; ++n) {
    const std::string name = base + (n == 1 ? "" : separator + std::to_string(n)) + extension;
    if (TypeOf(name) != FileType::None) continue;
    // Only the first free name is tried. If another process takes it after the TypeOf check, the
    // link in RenameFileTo fails and the result is "".
    return RenameFileTo(from, name) ? name : "";
  }
  return "";
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(Resolve(path), ec);
  if (ec) return names;
  for (const auto& entry : it) names.push_back(entry.path().filename().string());
  // The system lists entries in no fixed order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// The result of this Close is lost, so a caller that must know whether its data was written calls
// Close itself.
OutStream::~OutStream() { Close(); }

OutStream::OutStream(OutStream&& other) noexcept : file_(other.file_), failed_(other.failed_) {
  // Without this, both objects would close the same file.
  other.file_ = nullptr;
  other.failed_ = false;
}

OutStream& OutStream::operator=(OutStream&& other) noexcept {
  // Moving onto itself would otherwise close the very file it is meant to keep.
  if (this != &other) {
    Close();
    file_ = other.file_;
    failed_ = other.failed_;
    other.file_ = nullptr;
    other.failed_ = false;
  }
  return *this;
}

bool OutStream::Open(const std::string& path, Mode mode) {
  Close();
  // Reset after Close, which may set the flag for the previous file.
  failed_ = false;
  file_ = std::fopen(Resolve(path).c_str(), mode == Mode::Append ? "ab" : "wb");
  return file_ != nullptr;
}

bool OutStream::Write(std::string_view bytes) {
  if (!file_) return false;
  // The flag stays set until the next Open, so one short write makes later Writes and the Close
  // report failure too. Since fwrite buffers, true means the bytes were accepted, not that they
  // reached the file.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
  return !failed_;
}

bool OutStream::Write(const std::vector<uint8_t>& bytes) {
  return Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool OutStream::Close() {
  if (!file_) return false;
  if (std::fflush(file_) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  // The stream is gone even when fclose fails, so the pointer is dropped either way. A second
  // Close finds nothing open and returns false.
  file_ = nullptr;
  return !failed_;
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  OutStream out;
  if (!out.Open(path, OutStream::Mode::Append)) return false;
  // The result can be ignored here because Close reports a failed write as well.
  out.Write(bytes);
  return out.Close();
}

bool IsSafeName(std::string_view name) {
  // Ruling out a dot at either end also rules out "." and "..". As separators are refused below,
  // an accepted name adds exactly one part to a path.
  if (name.empty() || name.size() > 255 || name.front() == '.' || name.back() == '.') return false;
  int dots = 0;
  for (char c : name) {
    if (c == '.') {
      ++dots;
    } else if (!(IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '_' || c == '-')) {
      return false;
    }
  }
  return dots <= 1;
}

std::optional<std::string> RealPath(const std::string& path) {
  constexpr int kMaxLinks = 40;  // the system's own limit
  std::error_code ec;
  const std::string absolute = fs::absolute(fs::path(Resolve(path)), ec).generic_string();
  if (ec || absolute.empty()) return std::nullopt;
  // Parts still to walk, the next one last.
  std::vector<std::string> todo;
  auto push = [&todo](const std::string& text) {
    std::vector<std::string> parts;
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find('/', start);
      if (end == std::string::npos) end = text.size();
      if (end > start) parts.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    // Added in reverse so that the next part is at the back: "/a/b" is stored as "b", "a". Parts
    // already waiting stay below and follow the new ones.
    todo.insert(todo.end(), parts.rbegin(), parts.rend());
  };
  push(absolute);
  std::string real;  // "" is "/"
  bool missing = false;
  int links = 0;
  while (!todo.empty()) {
    const std::string part = std::move(todo.back());
    todo.pop_back();
    if (part == ".") continue;
    struct stat info {};
    if (part == "..") {
      // With nothing left to remove, ".." at the top stays at the top.
      real.resize(real.rfind('/') == std::string::npos ? 0 : real.rfind('/'));
      // Stepping back may lead from a missing part to a folder that exists, where links have to be
      // followed again.
      missing = ::lstat(real.empty() ? "/" : real.c_str(), &info) != 0;
      continue;
    }
    const std::string next = real + "/" + part;
    // Below a missing part nothing is looked up. Any lstat failure counts as missing, a lack of
    // permission included.
    if (!missing && ::lstat(next.c_str(), &info) != 0) missing = true;
    if (!missing && S_ISLNK(info.st_mode)) {
      // Counts the links over the whole walk, so two links that point at each other end here.
      if (++links > kMaxLinks) return std::nullopt;
      const fs::path target = fs::read_symlink(next, ec);
      if (ec || target.empty()) return std::nullopt;
      // The link's text is walked in its place: from the top when absolute.
      if (target.is_absolute()) real.clear();
      push(target.generic_string());
      continue;
    }
    real = next;
  }
  return real.empty() ? "/" : real;
}

bool StaysUnder(const std::string& root, const std::string& path) {
  if (root.empty()) return false;
  const std::optional<std::string> realRoot = RealPath(WithSlash(root));
  const std::optional<std::string> realPath = RealPath(path);
  if (!realRoot || !realPath) return false;
  const std::string inside = WithSlash(*realRoot);
  // RealPath gives no slash at the end, so the root itself is shorter than inside and fails. When
  // both are "/", the size test refuses it.
  return realPath->size() > inside.size() && StartsWith(*realPath, inside);
}

bool InPlayersFolder(const std::string& root) {
  if (UserRoot().empty()) return false;
  // Named inside the player's folder, it is theirs even when it is a link
  // leading out: its real folder is the root, and links under it are
  // checked against that like any other of theirs.
  if (StartsWith(WithSlash(Normalised(Resolve(WithSlash(root)))), WithSlash(Normalised(Resolve(UserRoot()))))) {
    return true;
  }
  // Catches a root named elsewhere whose links lead into the player's folder.
  const std::optional<std::string> realUser = RealPath(UserRoot());
  const std::optional<std::string> realRoot = RealPath(WithSlash(root));
  // A root whose links cannot be followed gets the strict check, which refuses it.
  if (!realUser || !realRoot) return true;
  // The user root itself counts as inside, since both sides end in a slash.
  return StartsWith(WithSlash(*realRoot), WithSlash(*realUser));
}

std::optional<std::string> JoinSafe(const std::string& root, std::string_view name) {
  if (root.empty() || !IsSafeName(name)) return std::nullopt;
  std::string joined = WithSlash(root) + std::string(name);
  if (InPlayersFolder(root)) {
    // A link inside the player's folder that leads out of it is caught.
    if (!StaysUnder(root, joined)) return std::nullopt;
    return joined;
  }
  // The game's own data is trusted and may be laid out with links (a
  // package sharing its fonts): there the names alone keep a path inside,
  // checked on the resolved text so a root given through a scheme is covered.
  const std::string realRoot = WithSlash(Normalised(Resolve(WithSlash(root))));
  const std::string realJoined = Normalised(Resolve(joined));
  if (!StartsWith(realJoined, realRoot) || realJoined.size() == realRoot.size()) return std::nullopt;
  return joined;
}

}  // namespace Files
