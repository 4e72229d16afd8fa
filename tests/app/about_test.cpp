// The window "バージョン情報": opened from the help menu, it names the version, the
// licence and the settings file in use (or where one would be made), opens that file's
// folder, and closes with Enter, Esc or its button.
#include <fstream>

#include "about/frmAbout.h"
#include "support/app_fixture.h"

namespace {

using forms::key::Enter;
using forms::key::Esc;
using forms::key::Tab;

class About : public AppFixture {
protected:
    // Opens the window from its menu; `user` plays the user while it is up.
    void open(const std::function<void(frmAbout&)>& user) {
        plat.onModal = [&](forms::Form& form) {
            auto& a = dynamic_cast<frmAbout&>(form);
            ASSERT_TRUE(a.isVisible());
            ASSERT_TRUE(a.isModal());
            EXPECT_FALSE(f->takesInput());
            user(a);
            if (a.isVisible()) a.userClose();
        };
        f->mnuHelpAbout.userClick();
        EXPECT_FALSE(f->About->isVisible());
    }
    std::string iniPath() const { return (folder / "velmora.ini").string(); }
};

TEST_F(About, NamesTheVersionTheLicenceAndTheSettingsFileStillToBeMade) {
    open([&](frmAbout& a) {
        EXPECT_EQ(a.caption(), u"バージョン情報");
        EXPECT_EQ(a.lblName.caption(), u"Velmora " + forms::u16(PROJECT_VERSION));
        EXPECT_NE(a.lblLicence.caption().find(u"MIT"), std::u16string::npos);
        EXPECT_EQ(a.lblCredit.caption(), u"Copyright (C) the Velmora developers");
        // No file yet: the path where a save would make it.
        EXPECT_EQ(a.lblFileCaption.caption(), u"設定ファイル (お気に入りを保存すると作られます):");
        EXPECT_EQ(a.lblFile.caption(), BrokenPath(forms::fromUtf8(iniPath()), 52));
        EXPECT_EQ(a.lblFile.accessibleValue(), forms::fromUtf8(iniPath()));
        EXPECT_EQ(a.cmdFolder.caption(), u"フォルダーを開く(&O)");
        EXPECT_EQ(a.cmdClose.caption(), u"閉じる(&C)");
        EXPECT_TRUE(a.cmdFolder.enabled());
    });
}

TEST_F(About, TheFileReadAtStartUpIsTheOneNamed) {
    stop();
    { std::ofstream(iniPath()) << "[Favorites]\nNo.1=RGB(1,2,3)\n"; }
    start();
    open([&](frmAbout& a) {
        EXPECT_EQ(a.lblFileCaption.caption(), u"設定ファイル:");
        EXPECT_EQ(a.FilePath(), f->favPath);
        EXPECT_EQ(a.FilePath(), iniPath());
    });
}

TEST_F(About, TheFolderButtonOpensTheFilesFolderAndSaysSoWhenItCannot) {
    open([&](frmAbout& a) { a.cmdFolder.userClick(); });
    ASSERT_EQ(plat.openedFolders.size(), 1u);
    EXPECT_EQ(plat.openedFolders[0], folder.string());
    EXPECT_TRUE(plat.messages.empty());

    plat.opensFolders = false;
    open([&](frmAbout& a) {
        a.cmdFolder.userClick();
        EXPECT_TRUE(a.isVisible());  // the window stays after the message
    });
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].text, u"フォルダーを開けませんでした。\n" + forms::fromUtf8(folder.string()));
    EXPECT_EQ(plat.messages[0].icon, forms::Platform::Icon::Exclamation);
}

// A platform with no folders at all (a web page) keeps the button within reach of the
// keyboard; its tip and its press say why and what to do instead, as information.
TEST_F(About, WhereThereAreNoFoldersTheButtonSaysWhy) {
    plat.noFolders = u"no folders here";
    open([&](frmAbout& a) {
        EXPECT_TRUE(a.cmdFolder.enabled());
        EXPECT_EQ(a.cmdFolder.caption(), u"フォルダーを開く(&O)");
        EXPECT_EQ(a.cmdFolder.toolTip(), u"no folders here");
        a.cmdFolder.userClick();
        EXPECT_TRUE(a.isVisible());
    });
    EXPECT_TRUE(plat.openedFolders.empty());
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].text, u"no folders here");
    EXPECT_EQ(plat.messages[0].icon, forms::Platform::Icon::Information);

    plat.noFolders.clear();
    open([&](frmAbout& a) {
        EXPECT_EQ(a.cmdFolder.toolTip(), u"設定ファイルのあるフォルダーをファイルマネージャーで開く");
    });
}

TEST_F(About, AFolderThatIsNotThereCannotBeOpened) {
    std::filesystem::remove_all(folder);
    open([&](frmAbout& a) {
        EXPECT_FALSE(a.cmdFolder.enabled());
        a.cmdFolder.userClick();
    });
    EXPECT_TRUE(plat.openedFolders.empty());
    std::filesystem::create_directories(folder);
}

TEST_F(About, TabGoesBetweenTheTwoButtonsAndEnterOrEscCloses) {
    for (const int16_t closer : {Enter, Esc}) {
        SCOPED_TRACE(closer);
        open([&](frmAbout& a) {
            const std::vector<forms::Control*> order = {&a.cmdFolder, &a.cmdClose};
            EXPECT_EQ(a.tabOrder(), order);
            EXPECT_EQ(a.focused(), &a.cmdClose);  // Enter at once closes
            a.userKeyDown(Tab, 0);
            EXPECT_EQ(a.focused(), &a.cmdFolder);
            a.userKeyDown(Tab, 0);
            EXPECT_EQ(a.focused(), &a.cmdClose);
            a.userKeyDown(closer, 0);
            EXPECT_FALSE(a.isVisible());
        });
    }
    EXPECT_TRUE(plat.openedFolders.empty());
    // The window stays loaded for the next opening until the program ends.
    EXPECT_TRUE(f->About->loaded());
    stop();
}

// Lines end after a folder separator; a name longer than a line is cut at its end; a
// character outside ASCII takes two columns.
TEST(BrokenPathTest, BreaksAfterSeparatorsWithinTheColumns) {
    const struct {
        std::u16string path;
        int columns;
        std::u16string lines;
    } rows[] = {
        {u"/home/a/velmora.ini", 52, u"/home/a/velmora.ini"},
        {u"/home/user/.config/velmora/velmora.ini", 20, u"/home/user/.config/\nvelmora/velmora.ini"},
        {u"C:\\Users\\name\\velmora.ini", 14, u"C:\\Users\\name\\\nvelmora.ini"},
        {u"/abcdefghij/x", 5, u"/\nabcde\nfghij\n/x"},
        {u"/ユーザー/velmora.ini", 12, u"/ユーザー/\nvelmora.ini"},
        {u"", 10, u""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(forms::toUtf8(r.path));
        EXPECT_EQ(BrokenPath(r.path, r.columns), r.lines);
    }
}

}  // namespace
