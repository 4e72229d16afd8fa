// The settings file "velmora.ini" in the program's folder, reached through the profile
// functions: where it lies, one key read, one key written, and the whole file replaced
// at once by the favourites save. Texts are the program's UTF-16 texts; the file holds
// them in the system's code page (UTF-8 on Linux, the ANSI code page on Windows, 932 on
// a Japanese system). The module keeps no state: each call builds the path again.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "forms/location.h"
#include "forms/profile.h"

namespace ini {

// The settings file's name, and the name of the program's folder among the user's own
// configuration folders (where an installed copy keeps the file).
inline constexpr char kFileName[] = "velmora.ini";
inline constexpr char kUserFolderName[] = "velmora";

// The names the settings file's location rule needs (forms::location).
forms::location::Names LocationNames();

// The settings folder (the platform's settingsFolder: the program's folder, or for an
// installed copy the user's configuration folder) with exactly one trailing separator
// ("/", on Windows "\"); a root folder, which already ends with one, gets none added.
std::u16string IniDir();

// The settings file's path: IniDir followed by "velmora.ini".
std::u16string IniPath();

// The settings file's path as the file functions take it (bytes, so that a folder name
// that is not UTF-8 still reaches the right file). The one place that says where the
// file lies; everything below that takes a path reads or writes just that path.
std::string IniPathBytes();

// The file's bytes as a text and back again, losing nothing: a byte that is not part of
// valid UTF-8 travels as the code unit U+DC00 + byte (U+DC80 to U+DCFF), which turns back
// into that byte. So a value read and written unchanged keeps its bytes.
std::u16string FromFileBytes(std::string_view bytes);
std::string ToFileBytes(std::u16string_view text);

// One section of the settings file read in one pass: whether the file could be read,
// and the values of the keys `keep` accepts (by folded name), each as ReadIni gives it.
struct SectionValues {
    forms::profile::FileState state = forms::profile::FileState::Missing;
    std::unordered_map<std::string, std::u16string> values;
    // The value of `key` (any letter case), empty when it is missing.
    std::u16string value(std::u16string_view key) const;
};
SectionValues ReadSection(const std::string& path, std::u16string_view section,
                          forms::profile::SectionReader::Keep keep);

// The same read handing each key of the section (folded name, the value's bytes cut as
// ReadIni cuts them, before any NUL cut) to `visit` as it is read, repeated keys
// included; how reading the file went. Unless that is Read, what `visit` got is dropped.
forms::profile::FileState VisitSection(const std::string& path, std::u16string_view section,
                                       forms::profile::SectionReader::Visit visit);

// The values of keys as a SectionReader gives them, in a file of `state`.
SectionValues ValuesOf(forms::profile::FileState state,
                       const std::vector<std::pair<std::string, std::string>>& keys);

// The same over a file's bytes held in memory, handed to the reader `piece` bytes at a
// time (the result does not depend on it); the state is Read.
SectionValues ReadSectionBytes(std::string_view bytes, std::u16string_view section,
                               forms::profile::SectionReader::Keep keep, size_t piece = 65536);

// The value of `key` in `section`: at most its first 254 bytes (a cut never splits a
// character), up to a NUL if it holds one. Empty when the file, the section or the key
// is missing, or the value is empty. Never fails.
std::u16string ReadIni(std::u16string_view section, std::u16string_view key);

// Sets `key` in `section` to `value`, creating the file and the section when missing and
// keeping everything else. Failure(FileError) when the file cannot be written (the old
// file then stays as it was).
void WriteIni(std::u16string_view section, std::u16string_view key, std::u16string_view value);

// Replaces the settings file in one step by one holding `section` with `entries` (key,
// value) in order and nothing else; with no entries the file is removed (a missing file
// is fine). Failure(FileError) when that cannot be done: the old file then stays byte for
// byte as it was.
void ReplaceIni(std::u16string_view section,
                const std::vector<std::pair<std::u16string, std::u16string>>& entries);

// The bytes of a settings file holding `section` with `entries` in order and nothing
// else, as ReplaceIni writes them. Failure(InvalidCall) for a key or value that would
// break the file's lines (a line end, an empty key, a key holding "=" or starting with
// ";" or "[").
std::string IniText(std::u16string_view section,
                    const std::vector<std::pair<std::u16string, std::u16string>>& entries);

// The same for the file at `path`, with `copyFolder` for a rewrite in place (see
// forms::profile::WriteWholeFile). A symbolic link stays: the file it names is written,
// and with no entries emptied rather than removed (a dangling link is left alone). A
// folder that refuses removal but holds a writable file gets the file emptied instead.
// Failure(InvalidCall), before anything is touched, for a key or value that would
// break the file's lines.
void ReplaceIni(const std::string& path, std::u16string_view section,
                const std::vector<std::pair<std::u16string, std::u16string>>& entries,
                const std::string& copyFolder);

// The platform's folder for the copy of a rewrite in place (Platform::rewriteCopyFolder).
std::string CopyFolder();

}  // namespace ini
