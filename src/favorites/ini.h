// The settings file "velmora.ini": where it lies, its favourites' section read as it
// streams past, and the whole file replaced at once by the favourites save. Texts are
// the program's UTF-16 texts; the file holds them in the system's code page (UTF-8 on
// Linux, the ANSI code page on Windows, 932 on a Japanese system), a byte that is no
// character of it kept as it is (forms::profile::TextOfBytes). The module keeps no
// state: each call builds the path again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/location.h"
#include "forms/profile.h"
#include "forms/text_list.h"

namespace ini {

// The settings file's name, and the name of the program's folder among the user's own
// configuration folders (where an installed copy keeps the file).
inline constexpr char kFileName[] = "velmora.ini";
inline constexpr char kUserFolderName[] = "velmora";

// The names the settings file's location rule needs (forms::location).
forms::location::Names LocationNames();

// The settings file's path as the file functions take it (bytes, so that a folder name
// that is not UTF-8 still reaches the right file): the settings folder (the platform's
// settingsFolder: the program's folder, or for an installed copy the user's
// configuration folder) with exactly one separator ("/", on Windows "\") before
// "velmora.ini". The one place that says where the file lies; everything below that
// takes a path reads or writes just that path.
std::string IniPathBytes();

// The bytes a value of the file may hold: the profile functions' buffer of 255 bytes,
// one of them for the closing NUL.
inline constexpr size_t kValueBytes = 254;

// Hands each key of `section` of the file at `path` (folded name, the value's bytes cut
// to kValueBytes, never inside a character) to `visit` as it is read, repeated keys
// included; how reading the file went. Unless that is Read, what `visit` got is dropped.
forms::profile::FileState VisitSection(const std::string& path, std::u16string_view section,
                                       forms::profile::SectionReader::Visit visit);

// Replaces the file at `path` in one step by one holding `section` with `entries` (key,
// value) in order and nothing else, in the file's code page and line ends ("\n", on
// Windows "\r\n"); with no entries the file is removed (a missing file is fine).
// `copyFolder` is for a rewrite in place (see forms::profile::WriteWholeFile). A
// symbolic link stays: the file it names is written, and with no entries emptied rather
// than removed (a dangling link is left alone). A folder that refuses removal but holds
// a writable file gets the file emptied instead. Failure(InvalidCall), before anything
// is touched, for a section or key or value that would break the file's lines (a line
// end, an empty name, a section holding "]", a key holding "=" or starting with ";" or
// "["); Failure(FileError) when the file cannot be written or removed: the old file then
// stays byte for byte as it was.
void ReplaceIni(const std::string& path, std::u16string_view section,
                const std::vector<std::pair<std::u16string, std::u16string>>& entries,
                const std::string& copyFolder);

// The same with the entries `keyStart` 1, `keyStart` 2, ... holding `values` in order
// (the favourites' save: the keys No.1, No.2, ...), the file's bytes built in one buffer.
void ReplaceNumbered(const std::string& path, std::u16string_view section, std::u16string_view keyStart,
                     const forms::TextList& values, const std::string& copyFolder);

// The platform's folder for the copy of a rewrite in place (Platform::rewriteCopyFolder).
std::string CopyFolder();

}  // namespace ini
