// The settings file "velmora.ini" in the program's folder, reached through the profile
// functions: where it lies, one key read, one key written, and the whole file replaced
// at once by the favourites save. Texts are the program's UTF-16 texts; the file holds
// UTF-8. The module keeps no state: each call builds the path again.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ini {

// The settings folder (the platform's settingsFolder: the program's folder, or for an
// installed copy the user's configuration folder) with exactly one trailing separator
// ("/", on Windows "\"); a root folder, which already ends with one, gets none added.
std::u16string IniDir();

// The settings file's path: IniDir followed by "velmora.ini".
std::u16string IniPath();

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

}  // namespace ini
