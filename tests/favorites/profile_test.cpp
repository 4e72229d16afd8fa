// The profile-file layer on real files: what a read finds, what a write keeps, and that
// a write that cannot finish leaves the old file exactly as it was.
#include "forms/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "favorites/files.h"
#include "forms/failure.h"
#include "forms/profile_testing.h"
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
    std::string get(const std::string& section, const std::string& key, size_t size = 255) const {
        return pf::GetPrivateProfileString(section, key, "<none>", size, path());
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
        const char *section, *key, *expected;
    } rows[] = {
        {"Favorites", "No.1", "RGB(1,2,3)"},   // blanks around name and value dropped
        {"FAVORITES", "NO.1", "RGB(1,2,3)"},   // names match in any letter case
        {"Favorites", "No.2", "a=b"},          // the first '=' ends the name
        {"Favorites", "No.3", ""},             // present but empty: empty, not the default
        {"Favorites", "No.4", "<none>"},       // a repeated section adds nothing
        {"Favorites", "just text", "<none>"},  // a line without '=' is no key
        {"Other", "No.1", "other section"},
        {"Last", "k", "no line end"},
        {"Favorites", "stray", "<none>"},
        {"; comment", "", "<none>"},
        {"Missing", "No.1", "<none>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.section) + " / " + r.key);
        EXPECT_EQ(get(r.section, r.key), r.expected);
    }
}

TEST_F(ProfileTest, MissingOrUnreadableFileGivesTheDefault) {
    EXPECT_EQ(get("Favorites", "No.1"), "<none>");
    fs::create_directory(path());  // a folder where the file should be
    EXPECT_EQ(get("Favorites", "No.1"), "<none>");
}

// Compiled for Linux only: it checks the Linux form of the file's bytes (UTF-8
// characters); the Windows form of the file is checked by
// tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(ProfileTest, ValueIsCutToTheBufferWithoutSplittingACharacter) {
    const std::string a = "\xE3\x81\x82";  // U+3042, three bytes
    std::string kana;
    for (int i = 0; i < 100; ++i) kana += a;
    struct Row {
        std::string value;
        size_t size;
        std::string expected;
    } rows[] = {
        {std::string(300, 'x'), 255, std::string(254, 'x')},
        {std::string(254, 'x'), 255, std::string(254, 'x')},
        {"RGB" + kana, 255, "RGB" + kana.substr(0, 83 * 3)},  // 254 bytes would cut the 84th
        {"abc", 1, ""},
        {"abc", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.size);
        files::write(path(), "[S]\nk=" + r.value + "\n");
        EXPECT_EQ(get("S", "k", r.size), r.expected);
    }
}
#endif

// Compiled for Linux only: it checks the Linux form of the file's bytes (LF line ends);
// the Windows form of the file is checked by tests/win32/settings_file_test.cpp.
#ifndef _WIN32
TEST_F(ProfileTest, WriteCreatesFileAndSectionAndKeepsEverythingElse) {
    pf::WritePrivateProfileString("Favorites", "No.1", "RGB(1,2,3)", path());
    pf::WritePrivateProfileString("Favorites", "No.2", "RGB(4,5,6)", path());
    EXPECT_EQ(files::read(path()), "[Favorites]\nNo.1=RGB(1,2,3)\nNo.2=RGB(4,5,6)\n");
    EXPECT_EQ(get("Favorites", "No.1"), "RGB(1,2,3)");
    EXPECT_EQ(get("Favorites", "No.2"), "RGB(4,5,6)");

    struct Row {
        const char *before, *section, *key, *value, *after;
    } rows[] = {
        // replaced in place (in the spelling written), line end and neighbours kept
        {"; c\r\n[A]\r\nk = old \r\nz=1\r\n", "a", "K", "new", "; c\r\n[A]\r\nK=new\r\nz=1\r\n"},
        // a new key goes after the section's last line that is not blank
        {"[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\ny=2\r\n"},
        // a new section at the end, the missing line end supplied
        {"[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
        {"[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
        {"", "A", "k", "", "[A]\nk=\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before);
        files::write(path(), r.before);
        pf::WritePrivateProfileString(r.section, r.key, r.value, path());
        EXPECT_EQ(files::read(path()), r.after);
        EXPECT_EQ(get(r.section, r.key), r.value);
    }
}
#endif

TEST_F(ProfileTest, WriteRefusesTextsThatWouldBreakTheLines) {
    files::write(path(), "[A]\nk=1\n");
    const char* bad[][3] = {{"A", "k", "1\n[B]"}, {"A", "k\r", "1"}, {"A]", "k", "1"},
                            {"A", "k=x", "1"},    {"", "k", "1"},    {"A", " ", "1"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b[0]) + "|" + b[1] + "|" + b[2]);
        try {
            pf::WritePrivateProfileString(b[0], b[1], b[2], path());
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
                if (call == 1) pf::WritePrivateProfileString("A", "k", "new", path());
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

// Within a CachedReads scope the file is parsed once; writes through the layer are seen,
// and outside the scope every read sees the file as it is.
TEST_F(ProfileTest, CachedReadsParseOnceAndFollowOwnWrites) {
    files::write(path(), "[A]\nk=1\n");
    {
        pf::CachedReads cached;
        EXPECT_EQ(get("A", "k"), "1");
        files::write(path(), "[A]\nk=2\n");  // behind the layer's back
        EXPECT_EQ(get("A", "k"), "1");
        pf::WritePrivateProfileString("A", "j", "3", path());
        EXPECT_EQ(get("A", "k"), "2");
        EXPECT_EQ(get("A", "j"), "3");
        pf::DeleteFile(path());
        EXPECT_EQ(get("A", "k"), "<none>");
    }
    files::write(path(), "[A]\nk=4\n");
    EXPECT_EQ(get("A", "k"), "4");
    files::write(path(), "[A]\nk=5\n");
    EXPECT_EQ(get("A", "k"), "5");
}

}  // namespace
