#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files of the game. Paths follow the game's rules: a path with a scheme
// ("kestrel://data/...", "kestrel://internal/...", or any other "name://")
// or beginning with "./" or "/" is used as it is; any other path names a file
// under the data folder. "kestrel://data/" is the data root and
// "kestrel://internal/" the user-data root; other schemes are passed through
// unchanged (and so name no local file).
//
// Nothing here logs: operations report failure through their result and the
// caller decides what to print (the game print lives above this layer). The
// one exception is an empty root, refused with an ERROR line.
namespace Files {

// --- Roots ---------------------------------------------------------------

// The read-only game data folder and the player's user-data folder, as
// paths ending in "/". Set once at start-up (tests set their own). An empty
// folder would become "/", the file system's root: it is refused with an
// ERROR line and the root stays as it was (false).
bool SetDataRoot(const std::string& dir);
bool SetUserRoot(const std::string& dir);
const std::string& DataRoot();
const std::string& UserRoot();

// The folder that holds the running executable, absolute, ending in "/";
// empty when it cannot be found.
std::string ExecutableDir();

// Points the data root at "data/" and the user root at "internal/" beside
// the executable and creates "internal/" when missing. False when the
// executable's folder is unknown or "internal/" cannot be made.
bool InitRootsBesideExecutable();

// --- Paths ---------------------------------------------------------------

// True when the path begins with a scheme: a letter, then letters, digits,
// "+", "-" or ".", then "://".
bool HasScheme(std::string_view path);

// The real file-system path for a game path.
std::string Resolve(const std::string& path);

// The resolved path made absolute against the working folder and lexically
// normalised ("a/./b/../c" -> "a/c"), with forward slashes.
std::string AbsolutePath(const std::string& path);

// --- Whole files ---------------------------------------------------------

// A whole file as bytes; nothing when unreadable (missing, a folder, no
// permission).
std::optional<std::vector<uint8_t>> LoadBytes(const std::string& path);

// A whole text file as UTF-8, its byte-order mark honoured: a UTF-8 mark is
// dropped, a UTF-16 text (LE or BE mark) is converted to UTF-8 (broken
// surrogates become U+FFFD). Nothing when unreadable.
std::optional<std::string> LoadText(const std::string& path);

// The text LoadText gives for these bytes, for callers whose bytes come from
// elsewhere (a piece of a packed file).
std::string DecodeText(std::string_view bytes);

// Every carriage return removed, then split at line feeds: n line feeds give
// n + 1 lines, empty ones included ("a\r\nb\n" -> "a", "b", "").
std::vector<std::string> SplitDataLines(std::string_view text);

// LoadText then SplitDataLines; nothing when unreadable.
std::optional<std::vector<std::string>> LoadDataLines(const std::string& path);

// Writes to a uniquely named temporary file in the same folder (".save-"
// and six letters or digits), flushes it to disc, renames it over the target
// and syncs the folder. False when any step fails; the old file is then
// untouched and no temporary file is left behind. Its writes go through the
// platform's write seam (Files::TempFileWriter::SetWriteFunction). The second
// form gives the failed step and the system's reason.
bool SaveAtomic(const std::string& path, std::string_view bytes);
bool SaveAtomic(const std::string& path, std::string_view bytes, std::string& reason);

// The names of the game's temporary files: SaveAtomic's, and the recorder's
// (TempFileWriter). Each is followed by six letters or digits.
inline constexpr std::string_view kSaveTempPrefix = ".save-";
inline constexpr std::string_view kRecordingTempPrefix = ".recording-";

// Tidies the temporary files of the game's own pattern that a run killed
// between writing and renaming left in the folder or below it (links are
// not followed). A save's is deleted: the file it was to replace is still
// there. A recording's is the only copy of what was recorded: it is renamed
// in its folder to keptRecording + ".csv" (then keptRecording + "_2.csv",
// ... when taken, never over a file), and deleted only when it holds
// nothing. One that a running game still writes holds a lock (flock) and is
// left alone.
struct TidiedTemporaries {
  int removed = 0;                // temporaries deleted
  std::vector<std::string> kept;  // the recordings kept, by their new paths
};
TidiedTemporaries TidyStaleTemporaries(const std::string& folder, const std::string& keptRecording);

// A whole text file as LoadText gives it, unless it holds more than
// maxBytes: then nothing is read (the size is looked at before reading, and
// a file that grows is read no further than the cap) and tooLarge is set.
// Only plain files are read.
struct CappedText {
  std::optional<std::string> text;  // nothing when unreadable or too large
  bool tooLarge = false;
};
CappedText LoadTextWithin(const std::string& path, size_t maxBytes);

// The bytes of the plain file at `path`, taken as it is (no data or user
// root before it), read as LoadTextWithin reads; when there are none, why:
// "cannot be opened", "is not a plain file", "is larger than N bytes" or
// "cannot be read".
struct CappedBytes {
  std::optional<std::string> bytes;
  bool tooLarge = false;
  std::string why;
};
CappedBytes LoadPlainFileWithin(const std::string& path, size_t maxBytes);

// --- Folders and file operations ---------------------------------------

enum class FileType { None, File, Folder };

// What is at the path (links followed): nothing, a file or a folder.
FileType TypeOf(const std::string& path);

// Creates the folder with every missing parent. True when the folder exists
// afterwards.
bool CreateFolders(const std::string& path);

// Copies a file, replacing the target (written atomically: a failed copy
// leaves the old target as it was). False when the source is not a file or
// any step fails.
bool CopyFile(const std::string& from, const std::string& to);

// Deletes a file (never a folder). False when nothing was deleted.
bool DeleteFile(const std::string& path);

// The size in bytes of a file (links followed); nothing when it is not a
// file or cannot be examined.
std::optional<uint64_t> FileSize(const std::string& path);

// Renames a file to a name that is not taken yet (never replacing one).
// False when the source is not a file, the target exists or the rename fails.
bool RenameFileTo(const std::string& from, const std::string& to);
// RenameFileTo the first name not taken of base + extension, then base +
// separator + "2" + extension, "3", ... (`tries` names in all): a file set
// aside never replaces one set aside before. The name used, or "" when none
// was free or the rename failed.
std::string RenameToFreeName(const std::string& from, const std::string& base, const std::string& separator,
                             const std::string& extension, int tries);

// Names (not paths) of the entries of a folder, sorted bytewise; empty when
// the folder is missing or unreadable.
std::vector<std::string> ListFolder(const std::string& path);

// --- Streams -------------------------------------------------------------

// A file opened for writing from the start or for appending, taking UTF-8
// text or raw bytes (the same on this platform). Move-only; closes itself.
class OutStream {
 public:
  enum class Mode { Truncate, Append };

  OutStream() = default;
  ~OutStream();
  OutStream(OutStream&& other) noexcept;
  OutStream& operator=(OutStream&& other) noexcept;
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;

  // Opens (creating the file when missing). False when it cannot be opened.
  bool Open(const std::string& path, Mode mode);
  // Writes text or bytes. False when not open or the write failed.
  bool Write(std::string_view bytes);
  bool Write(const std::vector<uint8_t>& bytes);
  // Flushes and closes. False when any write since Open failed.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Appends text or bytes to a file in one open-write-close, creating it when
// missing. False on failure.
bool AppendToFile(const std::string& path, std::string_view bytes);

// --- Names from outside ------------------------------------------------

// A name that may become part of a path: 1 to 255 bytes of ASCII letters,
// digits, "_", "-" and at most one "." that is neither first nor last (so no
// "..", no hidden names, no separators).
bool IsSafeName(std::string_view name);

// The real path of a game path: absolute, every link followed as the system
// follows it on opening, "." and ".." taken. A part that does not exist yet
// (a folder a save is about to make) and what follows it are taken as
// written; a link that points nowhere is followed to where it points.
// Nothing when links loop or nest too deep.
std::optional<std::string> RealPath(const std::string& path);

// True when the path's real path lies inside the real path of the folder
// root, and is not the root itself. A link inside the root that leads out is
// outside; a root reached through a link is its real folder. False for an
// empty root.
bool StaysUnder(const std::string& root, const std::string& path);

// The folder root is named inside the player's folder (the user root), or
// its real path lies there.
bool InPlayersFolder(const std::string& root);

// root + name when the name is safe and the result stays under the root:
// in the player's folder with every link followed (StaysUnder); elsewhere
// (the game's trusted data, which may hold links) on the resolved text.
// Nothing otherwise. The root is a game path or a folder ("/"
// added when missing). Silent: the caller logs the refusal as an ERROR line
// (app/files/SafeName.h has the variant that does).
std::optional<std::string> JoinSafe(const std::string& root, std::string_view name);

}  // namespace Files
