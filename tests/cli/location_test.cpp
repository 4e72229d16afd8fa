// Where the settings file lives: beside a program the user may write, else in the
// user's configuration folder, and that folder made private on the first save.
#include "forms/location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/texts.h"
#include "favorites/ini.h"
#include "forms/failure.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using forms::location::makeFolder;
using forms::location::settingsFolder;

struct Folders {
    testing_support::TempFolder tmp;
    fs::path prog = tmp.path() / "prog";
    fs::path home = tmp.path() / "home";
    std::string xdg = (tmp.path() / "xdg").string();
    Folders() {
        fs::create_directories(prog);
        fs::create_directories(home);
    }
    ~Folders() { fs::permissions(prog, fs::perms::owner_all); }
    void touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "[Favorites]\nNo.1=RGB(1,2,3)\n";
    }
    void readOnly(const fs::path& p) {
        fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    std::string at(const char* xdgValue) {
        return settingsFolder(prog.string(), ini::LocationNames(), xdgValue, home.c_str());
    }
};

TEST(SettingsLocation, AWritableProgramFolderKeepsTheFileBesideTheExecutable) {
    Folders f;
    EXPECT_EQ(f.at(f.xdg.c_str()), f.prog.string());
    f.touch(f.prog / "velmora.ini");
    EXPECT_EQ(f.at(f.xdg.c_str()), f.prog.string());
}

TEST(SettingsLocation, AFolderWithoutWritePermissionSendsItToTheUsersConfigFolder) {
    // By the permission bits: the same for the superuser, who may write anything.
    Folders f;
    f.readOnly(f.prog);
    EXPECT_EQ(f.at(f.xdg.c_str()), f.xdg + "/velmora");
    EXPECT_EQ(f.at((f.xdg + "//").c_str()), f.xdg + "/velmora");
    // XDG_CONFIG_HOME unset, empty or relative: ~/.config.
    const std::string fallback = (f.home / ".config/velmora").string();
    EXPECT_EQ(f.at(nullptr), fallback);
    EXPECT_EQ(f.at(""), fallback);
    EXPECT_EQ(f.at("relative/dir"), fallback);
    EXPECT_EQ(
        settingsFolder((f.tmp.path() / "missing").string(), ini::LocationNames(), f.xdg.c_str(), nullptr),
        f.xdg + "/velmora");
}

// A file beside the program that can be read is the settings file, whatever its write
// bits and its folder's; one that cannot be read counts as none.
TEST(SettingsLocation, AReadableFileBesideTheProgramIsInUseWhateverItsWriteBits) {
    struct Row {
        const char* name;
        fs::perms file;
        bool folderReadOnly;
        bool beside;
    } rows[] = {
        {"writable file, read-only folder", fs::perms::owner_read | fs::perms::owner_write, true, true},
        {"read-only file, read-only folder", fs::perms::owner_read, true, true},
        {"read-only file, writable folder", fs::perms::owner_read, false, true},
        {"unreadable file, read-only folder", fs::perms::owner_write, true, false},
        {"unreadable file, writable folder", fs::perms::owner_write, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Folders f;
        f.touch(f.prog / "velmora.ini");
        fs::permissions(f.prog / "velmora.ini", r.file);
        if (r.folderReadOnly) f.readOnly(f.prog);
        EXPECT_EQ(f.at(f.xdg.c_str()), r.beside ? f.prog.string() : f.xdg + "/velmora");
    }
}

TEST(SettingsLocation, AnInstalledCopyUsesTheConfigFolderUnlessAFileIsAlreadyBesideIt) {
    // PREFIX/bin beside PREFIX/share/metainfo/<id>.metainfo.xml: installed, even where
    // the prefix is writable (a run as root, an install into the home folder).
    Folders f;
    const fs::path bin = f.prog / "bin";
    fs::create_directories(bin);
    f.touch(f.prog / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml"));
    const auto at = [&] {
        return settingsFolder(bin.string(), ini::LocationNames(), f.xdg.c_str(), f.home.c_str());
    };
    EXPECT_EQ(at(), f.xdg + "/velmora");
    f.touch(bin / "velmora.ini");
    EXPECT_EQ(at(), bin.string());
    // A settings file marked read-only is still the one read; only a save to it fails.
    f.readOnly(bin / "velmora.ini");
    EXPECT_EQ(at(), bin.string());
}

TEST(SettingsLocation, TheFolderIsMadePrivateWithItsParents) {
    Folders f;
    const fs::path made = fs::path(f.xdg) / "deeper/velmora";
    makeFolder(made.string());
    ASSERT_TRUE(fs::is_directory(made));
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(f.xdg.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An existing folder keeps its mode.
    fs::permissions(made, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    makeFolder(made.string());
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);

    // A file in the way is reported.
    f.touch(f.tmp.path() / "file");
    EXPECT_THROW(makeFolder((f.tmp.path() / "file/velmora").string()), forms::Failure);
}

}  // namespace
