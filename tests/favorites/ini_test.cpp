// The ini module: where the settings file lies, and the favourites' section written and
// read back through the program's own reader.
#include "favorites/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "favorites/favlist.h"
#include "favorites/files.h"
#include "forms/headless.h"
#include "forms/text.h"
#include "support/app_fixture.h"
#include "support/reference_ini.h"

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

// Compiled for Linux only: the reference reader reads the Linux form of the file (UTF-8).
#ifndef _WIN32
// The reader takes its lines and names sixteen and eight bytes at a time, and the load
// widens plain values sixteen and eight at a time: names and values of every length
// around those steps, with capitals, blanks, a byte that is no plain ASCII (a UTF-8
// character and a lone byte) at every place, and each kind of line end, read as the
// reference reader reads them, by key and as the favourites the start-up takes.
TEST_F(IniTest, TheReadAgreesWithTheReferenceOverLinesOfEveryLength) {
    std::string text = "[Favorites]\n";
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::vector<std::u16string> values;  // the texts, made apart from the program's decoding
    int n = 0;
    for (size_t length = 0; length <= 40; ++length) {
        for (size_t odd = 0; odd <= length + 1; ++odd) {
            ++n;
            std::string value = "RGB(" + std::string(length, '7');
            values.push_back(u"RGB(" + std::u16string(length, u'7'));
            if (odd < length) {
                value.insert(4 + odd, odd % 2 ? "\xE8\x89\xB2" : "\xFF");
                values.back().insert(4 + odd, odd % 2 ? u"色" : u"\xDCFF");
            }
            std::string key = (n % 3 ? "NO." : "no.") + std::to_string(n);
            if (length % 4 == 1) key = std::string(length % 8, ' ') + key + "\t";
            if (odd == length + 1) value = "  " + value + " ";
            text += key + "=" + value + ends[n % 3];
            // a key whose name is long, folded but not a favourite's
            if (odd == 0) text += "Other.Key.With.A.Long.Name." + std::to_string(length) + "=x\n";
        }
    }
    text += "[Next]\nNo.1=RGB(after)\n";
    files::write(file(), text);
    const auto want = reference::section(text, "Favorites", ini::kValueBytes);
    std::map<std::string, std::u16string> got;
    for (const auto& [name, value] : read()) got.emplace(name, value);
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, value] : want) EXPECT_EQ(got[name], forms::profile::TextOfBytes(value)) << name;
    EXPECT_EQ(load(), reference::favourites(text));
    EXPECT_EQ(load(), values);
}

// The favourites' save builds its file in one buffer, keys numbered in place: the same
// bytes as the general write of the same entries, plain, non-ASCII and lone-byte texts
// alike; a text that would break its line is refused before the file is touched.
TEST_F(IniTest, TheNumberedWriteGivesTheBytesOfTheGeneralOne) {
    std::vector<std::u16string> list;
    for (int i = 0; i < 1200; ++i)
        list.push_back(i % 5 == 0   ? u"RGB(" + std::u16string(static_cast<size_t>(i % 40), u'1') + u")"
                       : i % 5 == 1 ? u"RGB(色" + std::u16string(static_cast<size_t>(i % 9), u'2') + u")"
                       : i % 5 == 2 ? std::u16string(u"rgb(\xDC81,") + u"3)"
                                    : u"RGB(" + forms::u16(std::to_string(i)) + u")");
    replace(favlist::Entries(list));
    const std::string general = files::read(file());
    fs::remove(file());
    ini::ReplaceNumbered(path(), u"Favorites", favlist::kKeyStart, forms::TextList::of(list), {});
    EXPECT_EQ(files::read(file()), general);
    EXPECT_EQ(load(), list);

    for (const std::u16string bad : {u"RGB(1,\n2,3)", u"RGB(1,2,3)\r"}) {
        std::vector<std::u16string> broken = list;
        broken.push_back(bad);
        EXPECT_THROW(
            ini::ReplaceNumbered(path(), u"Favorites", favlist::kKeyStart, forms::TextList::of(broken), {}),
            forms::Failure);
        EXPECT_EQ(files::read(file()), general);
    }
    ini::ReplaceNumbered(path(), u"Favorites", favlist::kKeyStart, forms::TextList{}, {});
    EXPECT_FALSE(fs::exists(file()));

    // A list longer than the favourites' limit is written whole, keys of six digits and
    // all (111,106 entries: where room counted for keys of five digits would run out at
    // the last one).
    forms::TextList longList;
    std::string expected = "[Favorites]\n";
    for (int i = 1; i <= 111106; ++i) {
        longList.push_back(u"x");
        expected += "No." + std::to_string(i) + "=x\n";
    }
    ini::ReplaceNumbered(path(), u"Favorites", favlist::kKeyStart, longList, {});
    EXPECT_EQ(files::read(file()), expected);
}
#endif

}  // namespace
