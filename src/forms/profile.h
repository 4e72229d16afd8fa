// Initialisation (INI) files, with the meaning of the classic profile functions: a
// missing file, section or key reads as the default; a write creates the file and the
// section when missing and keeps everything else in the file. Texts are bytes in the
// system's code page (UTF-8 on Linux). Paths are UTF-8.
//
// Reading rules: section and key names match without regard to ASCII letter case;
// blanks around names and values are ignored; lines starting with ';' are comments; of
// repeated sections or keys the first one counts; a UTF-8 byte order mark is skipped.
//
// Every write replaces the file in one step: the new contents go to a temporary file in
// the same folder, which is then renamed over the old one, so a failed write (read-only
// folder or file, full disk) leaves the old file exactly as it was. A file or folder
// that carries no write permission at all counts as read-only, whoever runs the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace forms::profile {

// The value of `key` in `section`, cut to at most bufferSize - 1 bytes (never inside a
// UTF-8 character), or `def`, cut the same way, when the file, the section or the key
// is missing.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, size_t bufferSize, const std::string& path);

// Sets `key` in `section` to `value`; Failure(FileError) when the file cannot be written,
// Failure(InvalidCall) for a name or value that would break the file's lines (a line end,
// a ']' in the section, a '=' in the key, an empty name).
void WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path);

// Removes the file; Failure(FileError) when it is missing or cannot be removed (also
// when the file or its folder is read-only).
void DeleteFile(const std::string& path);

// Replaces the whole file with `contents` in one step (a new file when none exists);
// Failure(FileError) leaves the old file untouched and no temporary file behind.
void WriteWholeFile(const std::string& path, std::string_view contents);

// While a CachedReads object lives, GetPrivateProfileString reads and parses each file
// once and answers later calls for the same path from that parse; any write or removal
// through this layer drops it. For a reader that asks for many keys in a row (the
// favourites load), which would otherwise parse the file once per key. Outside such a
// scope every call reads the file as it is at that moment.
class CachedReads {
public:
    CachedReads();
    ~CachedReads();
    CachedReads(const CachedReads&) = delete;
    CachedReads& operator=(const CachedReads&) = delete;
};

// Test seam standing for a full disk: while a WriteFault object lives, every whole-file
// write fails after `failAtByte` bytes of the new file have been written.
class WriteFault {
public:
    explicit WriteFault(size_t failAtByte);
    ~WriteFault();
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;
};

}  // namespace forms::profile
