// The settings file on Windows: texts in the system's ANSI code page, CR LF lines, and
// a write that cannot finish (a full disk, a read-only file) leaving the old file as it
// was with no temporary file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "favorites/files.h"
#include "favorites/ini.h"
#include "forms/failure.h"
#include "forms/headless.h"
#include "forms/profile.h"
#include "forms/profile_testing.h"
#include "forms/text.h"
#include "support/headless_program.h"
// After the forms layer, whose names windows.h would otherwise turn into its macros.
#include <windows.h>
#undef DeleteFile

namespace fs = std::filesystem;
namespace pf = forms::profile;

namespace {

// The ANSI code page's bytes for a UTF-8 text.
std::string ansi(const std::string& utf8) {
    const int wn = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(wn), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), wn);
    const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), wn, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), wn, out.data(), n, nullptr, nullptr);
    return out;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing_support::makeTempFolder();
        plat.folder = folder.string();
        forms::setPlatform(&plat);
    }
    void TearDown() override {
        SetFileAttributesW((folder / "a.ini").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        forms::setPlatform(nullptr);
        testing_support::removeFolder(folder);
    }
    std::string path() const { return (folder / "a.ini").string(); }
    // The value bytes of `key` in `section` as the program's reader hands them on, each
    // cut to `max` bytes.
    std::vector<std::string> values(const char* section, const char* key, size_t max = 254) const {
        std::vector<std::string> out;
        pf::VisitSectionFile(
            path(), section,
            [&](std::string_view name, std::string_view value) {
                if (name == key) out.emplace_back(value);
            },
            max);
        return out;
    }
    fs::path folder;
    forms::HeadlessPlatform plat;
};

TEST_F(SettingsFileTest, TextsAreKeptInTheAnsiCodePageWithCrLfLines) {
    const std::string kana = "\xE3\x81\x8A\xE6\xB0\x97\xE3\x81\xAB\xE5\x85\xA5\xE3\x82\x8A";  // お気に入り
    ini::ReplaceIni(path(), u"Favorites", {{u"No.1", forms::fromUtf8(kana)}, {u"No.2", u"RGB(1,2,3)"}}, {});
    EXPECT_EQ(files::read(path()), "[Favorites]\r\nNo.1=" + ansi(kana) + "\r\nNo.2=RGB(1,2,3)\r\n");
    // A Japanese system's code page holds the text, two bytes a character, and gives
    // it back; others write what they can, as the platform's own profile functions do.
    if (GetACP() == 932) {
        EXPECT_EQ(ansi(kana).size(), 10u);
        const std::vector<std::string> read = values("Favorites", "no.1");
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(forms::toUtf8(pf::TextOfBytes(read[0])), kana);
    }
}

TEST_F(SettingsFileTest, AValueIsCutWithoutSplittingADoubleByteCharacter) {
    if (GetACP() != 932) GTEST_SKIP() << "needs the Japanese code page (932); this system has " << GetACP();
    // Three kana: six bytes in code page 932.
    files::write(path(), "[S]\r\nk=\x82\xA0\x82\xA2\x82\xA4\r\n");
    struct Row {
        size_t max;
        const char* expected;
    } rows[] = {
        {6, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86"},
        {5, "\xE3\x81\x82\xE3\x81\x84"},  // five bytes fit: two characters, not two and a half
        {3, "\xE3\x81\x82"},
        {1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.max);
        EXPECT_EQ(values("S", "k", r.max), std::vector<std::string>{ansi(r.expected)});
    }
}

TEST_F(SettingsFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const std::string old = "[Favorites]\r\nNo.1=RGB(1,2,3)\r\n";
    enum class Fault { FullDisk, ReadOnlyFile };
    for (Fault fault : {Fault::FullDisk, Fault::ReadOnlyFile}) {
        SCOPED_TRACE(static_cast<int>(fault));
        SetFileAttributesW((folder / "a.ini").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        files::write(path(), old);
        if (fault == Fault::ReadOnlyFile)
            SetFileAttributesW((folder / "a.ini").wstring().c_str(), FILE_ATTRIBUTE_READONLY);
        {
            std::optional<pf::WriteFault> full;
            if (fault == Fault::FullDisk) full.emplace(8);
            try {
                ini::ReplaceIni(path(), u"Favorites", {{u"No.1", u"RGB(1,2,3)"}, {u"No.2", u"RGB(4,5,6)"}},
                                {});
                ADD_FAILURE() << "the write did not fail";
            } catch (const forms::Failure& e) {
                EXPECT_EQ(e.kind(), forms::Failure::Kind::FileError);
            }
        }
        EXPECT_EQ(files::read(path()), old);
        EXPECT_EQ(files::names(folder), std::set<std::string>{"a.ini"});
    }
    // A read-only file is not removed either.
    EXPECT_THROW(pf::DeleteFile(path()), forms::Failure);
    EXPECT_TRUE(fs::exists(path()));
}

TEST_F(SettingsFileTest, AWriteReplacesTheFileInOneStep) {
    files::write(path(), "; kept\r\n[Other]\r\nx=1\r\n");
    pf::WriteWholeFile(path(), "[Favorites]\r\nNo.1=#010203\r\n");
    EXPECT_EQ(files::read(path()), "[Favorites]\r\nNo.1=#010203\r\n");
    EXPECT_EQ(files::names(folder), std::set<std::string>{"a.ini"});
    pf::DeleteFile(path());
    EXPECT_FALSE(fs::exists(path()));
    EXPECT_THROW(pf::DeleteFile(path()), forms::Failure);
}

TEST_F(SettingsFileTest, TheFileLiesInTheProgramFolderWithOneBackslash) {
    const std::string file = ini::IniPathBytes();
    const std::string name = "\\velmora.ini";
    ASSERT_GT(file.size(), name.size() + 1);
    EXPECT_EQ(file.substr(file.size() - name.size()), name);
    EXPECT_NE(file[file.size() - name.size() - 1], '\\');
    ini::ReplaceIni(file, u"Favorites", {{u"No.1", u"RGB(9,8,7)"}}, {});
    EXPECT_EQ(files::read(folder / "velmora.ini"), "[Favorites]\r\nNo.1=RGB(9,8,7)\r\n");
    std::vector<std::string> read;
    ini::VisitSection(file, u"Favorites", [&](std::string_view key, std::string_view value) {
        if (key == "no.1") read.emplace_back(value);
    });
    EXPECT_EQ(read, std::vector<std::string>{"RGB(9,8,7)"});
}

}  // namespace
