// The ini module: where the settings file lies, and one key read and written through it.
#include "favorites/ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "favorites/files.h"
#include "forms/headless.h"
#include "forms/text.h"
#include "support/app_fixture.h"

namespace fs = std::filesystem;

namespace {

class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing_support::makeTempFolder();
        plat.folder = folder.string();
        forms::setPlatform(&plat);
    }
    void TearDown() override {
        forms::setPlatform(nullptr);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path file() const { return folder / "velmora.ini"; }
    forms::HeadlessPlatform plat;
    fs::path folder;
};

// Compiled for Linux only: it checks the Linux form of the settings path ('/' separators);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(IniTest, DirEndsInExactlyOneSeparator) {
    struct Row {
        const char* folder;
        const char16_t *dir, *path;
    } rows[] = {
        {"/opt/tools", u"/opt/tools/", u"/opt/tools/velmora.ini"},
        {"/", u"/", u"/velmora.ini"},
        {"/opt/tools/", u"/opt/tools/", u"/opt/tools/velmora.ini"},
        {"/opt/カラー", u"/opt/カラー/", u"/opt/カラー/velmora.ini"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.folder);
        plat.folder = r.folder;
        EXPECT_EQ(ini::IniDir(), r.dir);
        EXPECT_EQ(ini::IniPath(), r.path);
    }
}
#endif

TEST_F(IniTest, ReadsEmptyForMissingFileSectionKeyAndEmptyValue) {
    EXPECT_EQ(ini::ReadIni(u"Favorites", u"No.1"), u"");
    files::write(file(), "[Other]\nNo.1=x\n[Favorites]\nNo.2=\n");
    for (const char16_t* key : {u"No.1", u"No.2", u"No.3"}) EXPECT_EQ(ini::ReadIni(u"Favorites", key), u"");
}

// Compiled for Linux only: it checks the Linux form of the file's bytes (LF line ends);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(IniTest, WritesCreateFileAndSectionAndReadBack) {
    ini::WriteIni(u"Favorites", u"No.1", u"RGB(255,128,0)");
    ini::WriteIni(u"Favorites", u"No.2", u"RGB(1,2,3)");
    EXPECT_EQ(files::read(file()), "[Favorites]\nNo.1=RGB(255,128,0)\nNo.2=RGB(1,2,3)\n");
    EXPECT_EQ(ini::ReadIni(u"Favorites", u"No.1"), u"RGB(255,128,0)");
    EXPECT_EQ(ini::ReadIni(u"Favorites", u"No.2"), u"RGB(1,2,3)");
}
#endif

// Compiled for Linux only: it checks the Linux form of the file's bytes (UTF-8); the
// Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(IniTest, LongAndNonAsciiValues) {
    struct Row {
        std::u16string value, expected;
    } rows[] = {
        {std::u16string(300, u'7'), std::u16string(254, u'7')},
        {u"RGB" + std::u16string(100, u'あ'), u"RGB" + std::u16string(83, u'あ')},  // 3 + 83 * 3 bytes
        {u"RGB(色)", u"RGB(色)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(forms::toUtf8(r.value));
        ini::WriteIni(u"Favorites", u"No.1", r.value);
        EXPECT_EQ(ini::ReadIni(u"Favorites", u"No.1"), r.expected);
    }
    // A NUL inside a value ends it, as the terminated buffer does.
    files::write(file(), std::string("[Favorites]\nNo.1=RGB(1,\0,3)\n", 28));
    EXPECT_EQ(ini::ReadIni(u"Favorites", u"No.1"), u"RGB(1,");
}
#endif

// Compiled for Linux only: it checks the Linux form of the file's bytes (LF line ends);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(IniTest, ReplaceHoldsOnlyTheGivenKeysAndRemovesAnEmptyFile) {
    files::write(file(), "[Favorites]\nNo.1=a\nNo.2=b\nNo.3=c\n[Other]\nx=1\n");
    ini::ReplaceIni(u"Favorites", {{u"No.1", u"RGB(1,2,3)"}, {u"No.2", u"rgb(4,5,6)"}});
    EXPECT_EQ(files::read(file()), "[Favorites]\nNo.1=RGB(1,2,3)\nNo.2=rgb(4,5,6)\n");
    ini::ReplaceIni(u"Favorites", {});
    EXPECT_FALSE(fs::exists(file()));
    ini::ReplaceIni(u"Favorites", {});  // nothing to remove is no failure
    EXPECT_EQ(files::names(folder), std::set<std::string>{});
}
#endif

}  // namespace
