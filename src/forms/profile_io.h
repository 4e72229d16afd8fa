// The file-system side of the profile functions, one implementation per platform: POSIX
// calls in forms/profile.cpp, Win32 calls in win32/profile.cpp. The rules over the bytes
// (parsing, the section reader, the edit of one key, the cache) are in
// forms/profile_rules.cpp, written once for both.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace forms::profile::io {

enum class ReadResult { Ok, Missing, Failed };

// Streams the file at `path` to `piece` in pieces, without ever blocking on something
// that is not a regular file. Failed covers a file that is there but cannot be read (by
// the platform's rules), a read error, and a file over kMaxFileBytes; `err` then holds
// the system's reason for fileError.
ReadResult readStream(const std::string& path, const std::function<void(std::string_view)>& piece, long& err);

// Failure(FileError) naming `what`, the path and the system's reason `err` (none for 0).
[[noreturn]] void fileError(const std::string& what, const std::string& path, long err = 0);

// The file-system part of WriteWholeFile and DeleteFile (the cache is dropped by the
// caller). When the folder of the file (links followed) refuses new files but the file
// itself may be written, writeWhole hands it to `inPlace`; without one that fails.
using InPlace = std::function<void(const std::string& target, std::string_view contents)>;
void writeWhole(const std::string& path, std::string_view contents, const InPlace& inPlace);
void removeFile(const std::string& path);

// Rewrites the existing regular file `target` in place: the new bytes over the old from
// the start, then the length cut, then flushed. On failure (Failure(FileError)) the old
// bytes are written back; `restored` says whether that left the file as it was.
void rewriteInPlace(const std::string& target, std::string_view contents, bool& restored);

// Makes `folder` and its missing parents (a folder made here is the user's alone).
void makeFolders(const std::string& folder);

// Removes `path` when it is there; quiet about every failure.
void removeQuietly(const std::string& path);

// Removes the temporary files a killed save to `target` left beside it (isTemporaryOf).
void removeTemporaries(const std::string& target);

// `name` in `folder`, and the last part of a path.
std::string join(const std::string& folder, const std::string& name);
std::string baseName(const std::string& path);

// The length of the longest start of `s` of at most `max` bytes that ends at a character
// boundary of the file's code page.
size_t fitBytes(std::string_view s, size_t max);

// A caller's UTF-8 text in the file's code page, and back (the same bytes on Linux).
std::string toFile(const std::string& utf8);
std::string fromFile(const std::string& bytes);

// The line end of a new file: "\n" on Linux, "\r\n" on Windows.
const char* newline();

// Whether `name` is one of the temporary files of a save to a file named `base`: that
// name, ".tmp", a process id, "-" and a number. `foldCase` compares the name without
// regard to ASCII letter case (Windows file names). Shared by both platforms.
bool isTemporaryOf(std::string_view name, std::string_view base, bool foldCase);

// The WriteFault seam: the byte at which a whole-file write fails, while one is set.
std::optional<size_t>& writeFault();
// The RefuseNewFiles seam: while set, FolderWritable says no.
bool& refuseNewFiles();

}  // namespace forms::profile::io
