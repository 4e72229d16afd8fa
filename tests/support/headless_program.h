// The whole program without a display, for tests, benchmarks and fuzz targets alike (no
// GoogleTest here): a fresh temporary program folder, removed with everything in it,
// and frmColor started on the headless platform in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/frmColor.h"
#include "support/program_ptr.h"
#include "forms/headless.h"

namespace testing_support {

// A new empty folder under $VELMORA_TEST_TMP (or the system's temporary folder).
inline std::filesystem::path makeTempFolder() {
    const char* base = std::getenv("VELMORA_TEST_TMP");
    std::filesystem::path root =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "velmora-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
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

// The program started in a fresh folder, as the user would have it; closed the way the
// Quit button closes it when the object goes.
struct HeadlessProgram {
    HeadlessProgram() {
        plat.folder = folder.path().string();
        forms::setPlatform(&plat);
        f = testing_support::makeProgram();
        f->load();
    }
    ~HeadlessProgram() {
        if (f->loaded()) f->unload();
        f.reset();
        forms::setPlatform(nullptr);
    }
    HeadlessProgram(const HeadlessProgram&) = delete;
    HeadlessProgram& operator=(const HeadlessProgram&) = delete;

    TempFolder folder;
    forms::HeadlessPlatform plat;
    testing_support::ProgramPtr f;
};

}  // namespace testing_support
