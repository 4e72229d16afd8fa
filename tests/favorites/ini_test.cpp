// The ini module: where the settings file lies, and the favourites' section written and
// read back through the program's own reader.
#include "favorites/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "favorites/favlist.h"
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
    std::string path() const { return file().string(); }
    // Each key of the section as the program's read hands it on (folded name, value), and
    // how the read went.
    using Keys = std::vector<std::pair<std::string, std::u16string>>;
    Keys read(forms::profile::FileState* state = nullptr) const {
        Keys out;
        const forms::profile::FileState s =
            ini::VisitSection(path(), u"Favorites", [&](std::string_view name, std::string_view value) {
                out.emplace_back(name, forms::profile::TextOfBytes(value));
            });
        if (state) *state = s;
        return out;
    }
    // The favourites the program's start-up takes from the file.
    std::vector<std::u16string> load() const {
        favlist::Gather gather;
        ini::VisitSection(path(), u"Favorites",
                          [&](std::string_view name, std::string_view value) { gather.add(name, value); });
        return gather.take();
    }
    void replace(const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
        ini::ReplaceIni(path(), u"Favorites", entries, {});
    }
    forms::HeadlessPlatform plat;
    fs::path folder;
};

// Compiled for Linux only: it checks the Linux form of the settings path ('/' separators);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(IniTest, PathHasExactlyOneSeparatorBeforeTheName) {
    struct Row {
        const char *folder, *path;
    } rows[] = {
        {"/opt/tools", "/opt/tools/velmora.ini"},
        {"/", "/velmora.ini"},
        {"/opt/tools/", "/opt/tools/velmora.ini"},
        {"/opt/カラー", "/opt/カラー/velmora.ini"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.folder);
        plat.folder = r.folder;
        EXPECT_EQ(ini::IniPathBytes(), r.path);
    }
}
#endif

TEST_F(IniTest, ReadsNothingForMissingFileSectionKeyAndEmptyValue) {
    forms::profile::FileState state = forms::profile::FileState::Read;
    EXPECT_EQ(read(&state), Keys{});
    EXPECT_EQ(state, forms::profile::FileState::Missing);
    files::write(file(), "[Other]\nNo.1=x\n[Favorites]\nNo.2=\n");
    EXPECT_EQ(read(&state), (Keys{{"no.2", u""}}));
    EXPECT_EQ(state, forms::profile::FileState::Read);
    EXPECT_EQ(load(), std::vector<std::u16string>{});
}

// Compiled for Linux only: it checks the Linux form of the file's bytes (LF line ends);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(IniTest, WritesCreateFileAndSectionAndReadBack) {
    replace({{u"No.1", u"RGB(255,128,0)"}, {u"No.2", u"RGB(1,2,3)"}});
    EXPECT_EQ(files::read(file()), "[Favorites]\nNo.1=RGB(255,128,0)\nNo.2=RGB(1,2,3)\n");
    EXPECT_EQ(read(), (Keys{{"no.1", u"RGB(255,128,0)"}, {"no.2", u"RGB(1,2,3)"}}));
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
        replace({{u"No.1", r.value}});
        EXPECT_EQ(read(), (Keys{{"no.1", r.expected}}));
    }
    // A NUL inside a value ends it, as the terminated buffer does.
    files::write(file(), std::string("[Favorites]\nNo.1=RGB(1,\0,3)\n", 28));
    EXPECT_EQ(load(), std::vector<std::u16string>{u"RGB(1,"});
}
#endif

// Compiled for Linux only: it checks the Linux form of the file's bytes (LF line ends);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(IniTest, ReplaceHoldsOnlyTheGivenKeysAndRemovesAnEmptyFile) {
    files::write(file(), "[Favorites]\nNo.1=a\nNo.2=b\nNo.3=c\n[Other]\nx=1\n");
    replace({{u"No.1", u"RGB(1,2,3)"}, {u"No.2", u"rgb(4,5,6)"}});
    EXPECT_EQ(files::read(file()), "[Favorites]\nNo.1=RGB(1,2,3)\nNo.2=rgb(4,5,6)\n");
    replace({});
    EXPECT_FALSE(fs::exists(file()));
    replace({});  // nothing to remove is no failure
    EXPECT_EQ(files::names(folder), std::set<std::string>{});
}
#endif

}  // namespace
