// The ini module over forms::profile. Paths are built as bytes from the program's
// folder, so a folder name that is not valid UTF-8 still reaches the right file.
#include "favorites/ini.h"

#include <filesystem>
#include <system_error>

#include "forms/platform.h"
#include "forms/profile.h"
#include "forms/text.h"

namespace ini {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr const char* kNewline = "\r\n";
#else
constexpr char kSeparator = '/';
constexpr const char* kNewline = "\n";
#endif

// The profile functions' buffer: 255 bytes, one of them for the closing NUL.
constexpr size_t kBufferSize = 255;

std::string dirBytes() {
    std::string dir = forms::platform().settingsFolder();
    if (dir.empty()) dir = ".";
    if (dir.back() != kSeparator) dir += kSeparator;
    return dir;
}

std::string pathBytes() { return dirBytes() + "velmora.ini"; }

}  // namespace

std::u16string IniDir() { return forms::fromUtf8(dirBytes()); }

std::u16string IniPath() { return forms::fromUtf8(pathBytes()); }

std::u16string ReadIni(std::u16string_view section, std::u16string_view key) {
    const std::string value = forms::profile::GetPrivateProfileString(
        forms::toUtf8(section), forms::toUtf8(key), "", kBufferSize, pathBytes());
    std::u16string text = forms::fromUtf8(value);
    // The value ends at its first NUL, as a NUL-terminated buffer would end it.
    if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    return text;
}

void WriteIni(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    forms::profile::WritePrivateProfileString(forms::toUtf8(section), forms::toUtf8(key),
                                              forms::toUtf8(value), pathBytes());
}

void ReplaceIni(std::u16string_view section,
                const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    const std::string path = pathBytes();
    if (entries.empty()) {
        std::error_code ec;
        if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found)
            forms::profile::DeleteFile(path);
        return;
    }
    std::string contents = "[" + forms::toUtf8(section) + "]" + kNewline;
    for (const auto& [key, value] : entries) {
        contents += forms::toUtf8(key);
        contents += '=';
        contents += forms::toUtf8(value);
        contents += kNewline;
    }
    forms::profile::WriteWholeFile(path, contents);
}

}  // namespace ini
