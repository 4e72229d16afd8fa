// Temporary folders for tests, benchmarks and fuzz targets: a fresh empty folder under
// $VELMORA_TEST_TMP (or the system's), removed with everything in it.
#pragma once

#include <cstdlib>
#ifdef _WIN32
#include <process.h>
#endif
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testing_support {

// A new empty folder under $VELMORA_TEST_TMP (or the system's temporary folder).
inline std::filesystem::path makeTempFolder() {
    const char* base = std::getenv("VELMORA_TEST_TMP");
    std::filesystem::path root =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
#ifdef _WIN32
    // No mkdtemp on Windows: a name of our own, created only if it is new.
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::filesystem::path p =
            root / ("velmora-" + std::to_string(_getpid()) + "-" + std::to_string(serial++));
        if (std::filesystem::create_directory(p)) return p;
    }
    throw std::runtime_error("cannot make a temporary folder");
#else
    std::string pattern = (root / "velmora-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
#endif
}

// Removes a folder and all it holds, also after a test took its write permission away.
inline void removeFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(folder, ec);
}

// A temporary folder for the life of the object.
class TempFolder {
public:
    TempFolder() : path_(makeTempFolder()) {}
    ~TempFolder() { removeFolder(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
