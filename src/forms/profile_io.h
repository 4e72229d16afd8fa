// The file-system side of the profile functions. The platform's file calls are in
// forms/profile_posix.cpp and forms/profile_win32.cpp, one of which forms/CMakeLists.txt
// builds; what is the same over those calls (paths, reading and writing a whole open
// file, the rewrite in place, the lone-byte text of the file's bytes) is in
// forms/profile.cpp, and the rules over the bytes (parsing, the section reader, the copy
// of a rewrite) in forms/profile_rules.cpp, each written once for both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace forms::profile::io {

enum class ReadResult { Ok, Missing, Failed };

// ---- Written once (profile.cpp) ----

// Streams the file at `path` to `piece` in pieces, without ever blocking on something
// that is not a regular file. Failed covers a file that is there but cannot be read (by
// the platform's rules), a read error, and a file over kMaxFileBytes; `err` then holds
// the system's reason for fileError.
ReadResult readStream(const std::string& path, const std::function<void(std::string_view)>& piece, long& err);

// The whole file at `path` (empty unless Ok).
ReadResult readFile(const std::string& path, std::string& out, long& err);

// Failure(FileError) naming `what`, the path and the system's reason `err` (none for 0).
[[noreturn]] void fileError(const std::string& what, const std::string& path, long err = 0);

// Rewrites the existing regular file `target` in place: the new bytes over the old from
// the start, then the length cut, then flushed. On failure (Failure(FileError)) the old
// bytes are written back; `restored` says whether that left the file as it was.
void rewriteInPlace(const std::string& target, std::string_view contents, bool& restored);

// The folder part of a path: "." for a bare name; a root ("/", on Windows also "C:\")
// keeps its separator.
std::string folderOf(const std::string& path);
// `name` in `folder`, and the last part of a path.
std::string join(const std::string& folder, const std::string& name);
std::string baseName(const std::string& path);

// An open file: a descriptor on POSIX, a HANDLE on Windows.
using Handle = std::intptr_t;

// Writes all of `bytes` to `h`; the WriteFault seam stops a faultable write where it
// says (with the platform's full-disk reason in `err`).
bool writeAll(Handle h, std::string_view bytes, long& err, bool faultable = true);

// Whether `name` is one of the temporary files of a save to a file named `base`: that
// name, ".tmp", a process id, "-" and a number. `foldCase` compares the name without
// regard to ASCII letter case (Windows file names). (profile_rules.cpp)
bool isTemporaryOf(std::string_view name, std::string_view base, bool foldCase);

// The WriteFault seam: the byte at which a whole-file write fails, while one is set.
std::optional<size_t>& writeFault();
// The RefuseNewFiles seam: while set, FolderWritable says no.
bool& refuseNewFiles();

// ---- The platform's file calls (profile_posix.cpp, profile_win32.cpp) ----

// The separators of a path ("/"; on Windows "\" and "/"), the one a join puts in, and
// whether a drive letter's root ("C:\") counts as a root.
extern const char* const kSeparators;
extern const char kSeparator;
extern const bool kDriveRoots;

// The system's reasons for a file that grew past kMaxFileBytes while it was read and
// for a full disk, and the text of any reason.
extern const long kTooLarge;
extern const long kDiskFull;
std::string reasonOf(long err);

// Opens a file for reading without ever waiting (a FIFO with no writer would block an
// ordinary open for good); keeps it open only when it is a regular file that may be read
// by the platform's rules and is not over the size limit.
ReadResult openForReading(const std::string& path, Handle& h, long& err);
// Opens the existing regular file `path` for writing over its bytes in place.
bool openForRewrite(const std::string& path, Handle& h, long& err);
// Reads up to `n` bytes: how many, 0 at the end, -1 on an error (`err`).
long readSome(Handle h, char* buf, size_t n, long& err);
// Writes up to `n` bytes (at least one): how many, -1 on an error (`err`).
long writeSome(Handle h, const char* bytes, size_t n, long& err);
// Back to the file's start; the file cut at `size`; the file's bytes flushed to disk.
bool rewind(Handle h);
bool cutAt(Handle h, uint64_t size, long& err);
bool flush(Handle h, long& err);
bool closeFile(Handle h, long& err);

// The file-system part of WriteWholeFile and DeleteFile. When the folder of the file
// (links followed) refuses new files but the file itself may be written, writeWhole
// hands it to `inPlace`; without one that fails.
using InPlace = std::function<void(const std::string& target, std::string_view contents)>;
void writeWhole(const std::string& path, std::string_view contents, const InPlace& inPlace);
void removeFile(const std::string& path);

// Makes `folder` and its missing parents (a folder made here is the user's alone).
void makeFolders(const std::string& folder);

// Removes `path` when it is there; quiet about every failure.
void removeQuietly(const std::string& path);

// Removes the temporary files a killed save to `target` left beside it (isTemporaryOf).
void removeTemporaries(const std::string& target);

// The length of the longest start of `s` of at most `max` bytes that ends at a character
// boundary of the file's code page.
size_t fitBytes(std::string_view s, size_t max);

// The file's code page (UTF-8 on Linux, the ANSI code page on Windows): the length of
// the character of that code page that starts at byte `i` of `bytes` and turns back into
// the same bytes, 0 when none does; bytes made of such characters as a text; a text as
// the code page's bytes (its default character for what the code page lacks).
size_t characterAt(std::string_view bytes, size_t i);
std::u16string decode(std::string_view bytes);
std::string encode(std::u16string_view text);

}  // namespace forms::profile::io
