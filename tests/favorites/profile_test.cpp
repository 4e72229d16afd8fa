// The profile-file layer on real files: what the section reader finds, what a write
// keeps, and that a write that cannot finish leaves the old file exactly as it was.
#include "forms/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "favorites/files.h"
#include "favorites/ini.h"
#include "forms/failure.h"
#include "forms/profile_testing.h"
#include "forms/text.h"
#include "support/app_fixture.h"

namespace fs = std::filesystem;
namespace pf = forms::profile;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { folder = testing_support::makeTempFolder(); }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::permissions(folder / "a.ini", fs::perms::owner_read | fs::perms::owner_write, ec);
        fs::remove_all(folder, ec);
    }
    std::string path() const { return (folder / "a.ini").string(); }
    // Every key of `section` as the reader hands it on, in file order, and how the read went.
    using Keys = std::vector<std::pair<std::string, std::string>>;
    Keys keys(const std::string& section, size_t valueMax = 254, pf::FileState* state = nullptr) const {
        Keys out;
        const pf::FileState read = pf::VisitSectionFile(
            path(), section,
            [&](std::string_view name, std::string_view value) { out.emplace_back(name, value); }, valueMax);
        if (state) *state = read;
        return out;
    }
    fs::path folder;
};

TEST_F(ProfileTest, ReadsWhatTheFileHolds) {
    files::write(path(),
                 "\xEF\xBB\xBF; comment = no key\r\n"
                 "stray=before any section\r\n"
                 "[Favorites]\r\n"
                 "  No.1  =  RGB(1,2,3)  \r\n"
                 "No.2=a=b\r\n"
                 "No.3=\r\n"
                 "no.1=second of its name\r\n"
                 "just text\r\n"
                 "[Other]\n"
                 "No.1=other section\n"
                 "[favorites]\n"
                 "No.4=repeated section\n"
                 "[Last]\n"
                 "k=no line end");
    struct Row {
        const char* section;
        Keys expected;
    } rows[] = {
        // blanks around name and value dropped, names folded, the first '=' ends the
        // name, an empty value is a key; a line without '=' is no key; repeated keys are
        // all handed on (the first counts); a repeated section adds nothing
        {"Favorites",
         {{"no.1", "RGB(1,2,3)"}, {"no.2", "a=b"}, {"no.3", ""}, {"no.1", "second of its name"}}},
        {"FAVORITES",
         {{"no.1", "RGB(1,2,3)"}, {"no.2", "a=b"}, {"no.3", ""}, {"no.1", "second of its name"}}},
        {"Other", {{"no.1", "other section"}}},
        {"Last", {{"k", "no line end"}}},
        {"; comment", {}},
        {"Missing", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.section);
        pf::FileState state = pf::FileState::Missing;
        EXPECT_EQ(keys(r.section, 254, &state), r.expected);
        EXPECT_EQ(state, pf::FileState::Read);
    }
}

TEST_F(ProfileTest, MissingOrUnreadableFileGivesNoKeys) {
    pf::FileState state = pf::FileState::Read;
    EXPECT_EQ(keys("Favorites", 254, &state), Keys{});
    EXPECT_EQ(state, pf::FileState::Missing);
    fs::create_directory(path());  // a folder where the file should be
    EXPECT_EQ(keys("Favorites", 254, &state), Keys{});
    EXPECT_EQ(state, pf::FileState::Unreadable);
}

// Compiled for Linux only: it checks the Linux form of the file's bytes (UTF-8
// characters); the Windows form of the file is checked by
// tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(ProfileTest, ValueIsCutWithoutSplittingACharacter) {
    const std::string a = "\xE3\x81\x82";  // U+3042, three bytes
    std::string kana;
    for (int i = 0; i < 100; ++i) kana += a;
    struct Row {
        std::string value;
        size_t max;
        std::string expected;
    } rows[] = {
        {std::string(300, 'x'), 254, std::string(254, 'x')},
        {std::string(254, 'x'), 254, std::string(254, 'x')},
        {"RGB" + kana, 254, "RGB" + kana.substr(0, 83 * 3)},  // 254 bytes would cut the 84th
        {"abc", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.max);
        files::write(path(), "[S]\nk=" + r.value + "\n");
        EXPECT_EQ(keys("S", r.max), (Keys{{"k", r.expected}}));
    }
}
#endif

TEST_F(ProfileTest, WriteRefusesTextsThatWouldBreakTheLines) {
    files::write(path(), "[A]\nk=1\n");
    const char16_t* bad[][3] = {{u"A", u"k", u"1\n[B]"}, {u"A", u"k\r", u"1"}, {u"A]", u"k", u"1"},
                                {u"A", u"k=x", u"1"},    {u"", u"k", u"1"},    {u"A", u" ", u"1"},
                                {u"A", u";k", u"1"},     {u"A", u"[k", u"1"},  {u"A\n", u"k", u"1"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(forms::toUtf8(std::u16string(b[0]) + u"|" + b[1] + u"|" + b[2]));
        try {
            ini::ReplaceIni(path(), b[0], {{b[1], b[2]}}, {});
            ADD_FAILURE() << "accepted";
        } catch (const forms::Failure& e) {
            EXPECT_EQ(e.kind(), forms::Failure::Kind::InvalidCall);
        }
    }
    EXPECT_EQ(files::read(path()), "[A]\nk=1\n");
}

// Each way a whole-file write can fail leaves the old bytes and no stray file. (A
// read-only folder alone does not stop a write: the file is then rewritten in place.)
TEST_F(ProfileTest, FailedWriteLeavesTheOldFileAsItWas) {
    const std::string old = "[A]\r\nk=old\r\n";
    enum class Fault {
        ReadOnlyFolderAndFile,
        ReadOnlyFile,
        FullDiskAtStart,
        FullDiskMidway,
        FullDiskAtLastByte,
        FullDiskInPlace
    };
    const std::string next = "[A]\nk=new value that is longer\n";
    for (Fault fault : {Fault::ReadOnlyFolderAndFile, Fault::ReadOnlyFile, Fault::FullDiskAtStart,
                        Fault::FullDiskMidway, Fault::FullDiskAtLastByte, Fault::FullDiskInPlace}) {
        SCOPED_TRACE(static_cast<int>(fault));
        fs::permissions(folder, fs::perms::owner_all);
        std::error_code ec;
        fs::permissions(folder / "a.ini", fs::perms::owner_read | fs::perms::owner_write, ec);
        files::write(path(), old);
        std::optional<pf::WriteFault> full;
        if (fault == Fault::ReadOnlyFolderAndFile) fs::permissions(path(), fs::perms::owner_read);
        if (fault == Fault::ReadOnlyFolderAndFile || fault == Fault::FullDiskInPlace)
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        if (fault == Fault::ReadOnlyFile) fs::permissions(path(), fs::perms::owner_read);
        if (fault == Fault::FullDiskAtStart) full.emplace(0);
        if (fault == Fault::FullDiskMidway || fault == Fault::FullDiskInPlace) full.emplace(next.size() / 2);
        if (fault == Fault::FullDiskAtLastByte) full.emplace(next.size() - 1);

        // A removal writes nothing, so only the read-only cases stop it.
        const int calls = full ? 2 : 3;
        for (int call = 0; call < calls; ++call) {
            SCOPED_TRACE(call);
            try {
                if (call == 0) pf::WriteWholeFile(path(), next);
                if (call == 1) ini::ReplaceIni(path(), u"A", {{u"k", u"new"}}, {});
                if (call == 2) pf::DeleteFile(path());
                ADD_FAILURE() << "the write went through";
            } catch (const forms::Failure& e) {
                EXPECT_EQ(e.kind(), forms::Failure::Kind::FileError);
            }
            EXPECT_EQ(files::read(path()), old);
            EXPECT_EQ(files::names(folder), std::set<std::string>{"a.ini"});
        }
    }
}

// Compiled for Linux only: it checks the POSIX file system (permission bits, a symbolic
// link); the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(ProfileTest, WholeFileWriteKeepsPermissionsAndALink) {
    files::write(folder / "real.ini", "old");
    fs::permissions(folder / "real.ini",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(folder / "real.ini", path());
    pf::WriteWholeFile(path(), "new");
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(files::read(folder / "real.ini"), "new");
    EXPECT_EQ(fs::status(folder / "real.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

TEST_F(ProfileTest, DeleteFileReportsAMissingFile) {
    files::write(path(), "x");
    pf::DeleteFile(path());
    EXPECT_FALSE(fs::exists(path()));
    EXPECT_THROW(pf::DeleteFile(path()), forms::Failure);
}

}  // namespace
