// Initialisation (INI) files, with the meaning of the classic profile functions: a
// missing file, section or key reads as the default; a write creates the file and the
// section when missing and keeps everything else in the file. Texts are bytes in the
// system's code page (UTF-8 on Linux). Paths are UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace forms::profile {

// The value of `key` in `section`, cut to at most bufferSize - 1 bytes, or `def` when
// the file, the section or the key is missing.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, size_t bufferSize,
                                    const std::string& path);

// Sets `key` in `section` to `value`; Failure(FileError) when the file cannot be written.
void WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);

// Removes the file; Failure(FileError) when it is missing or cannot be removed.
void DeleteFile(const std::string& path);

}  // namespace forms::profile
