// The favourites and palette files, through the program on the headless platform: the
// menu items ask the file dialogs, an export writes every favourite in order and fails
// safely, an import adds at the end (saved at the close as any change is), refuses a
// malformed file or one the favourites cannot hold and then changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "favorites/fav_fixture.h"
#include "favorites/files.h"
#include "favorites/gpl.h"

namespace {

namespace fs = std::filesystem;

class PaletteFiles : public FavFixture {
protected:
    fs::path gplPath(const char* name = "p.gpl") const { return folder / name; }

    // Chooses the export or import item and answers its dialog with `path` (nothing: cancel).
    void choose(forms::MenuItem& item, std::optional<std::string> path) {
        plat.onFileDialog = [path](const forms::HeadlessPlatform::AskedFile&) { return path; };
        item.userClick();
        plat.onFileDialog = nullptr;
    }
    void importFile(const fs::path& p) { choose(f->mnuFavImport, p.string()); }
    void exportFile(const fs::path& p) { choose(f->mnuFavExport, p.string()); }
};

const char kThree[] = "[Favorites]\nNo.1=RGB(255,0,0)\nNo.2=rgb(0, 0,255)\nNo.3=RGB(1,2,3)\n";

TEST_F(PaletteFiles, TheMenuItemsAskTheDesktopsDialogsForAGplFile) {
    startWith(kThree);
    choose(f->mnuFavExport, std::nullopt);
    choose(f->mnuFavImport, std::nullopt);
    ASSERT_EQ(plat.fileDialogs.size(), 2u);
    EXPECT_TRUE(plat.fileDialogs[0].save);
    EXPECT_FALSE(plat.fileDialogs[1].save);
    for (const auto& d : plat.fileDialogs) {
        EXPECT_EQ(d.dialog.extension, u"gpl");
        EXPECT_NE(d.dialog.filterName.find(u"(*.gpl)"), std::u16string::npos);
    }
    EXPECT_EQ(plat.fileDialogs[0].dialog.fileName, u"velmora.gpl");
    // A cancelled dialog writes nothing and changes nothing.
    EXPECT_EQ(files::names(folder), std::set<std::string>{"velmora.ini"});
    EXPECT_EQ(f->Kaz, 3);
    EXPECT_EQ(f->oKini, 0);
    EXPECT_TRUE(plat.messages.empty());
}

TEST_F(PaletteFiles, ExportWritesEveryFavouriteInOrderAndImportAddsThemAtTheEnd) {
    startWith(kThree);
    exportFile(gplPath());
    EXPECT_TRUE(plat.messages.empty());
    EXPECT_EQ(files::read(gplPath()),
              "GIMP Palette\nName: p\n#\n255   0   0\tRGB(255,0,0)\n  0   0 255\trgb(0, 0,255)\n"
              "  1   2   3\tRGB(1,2,3)\n");
    EXPECT_EQ(f->oKini, 0);  // an export changes no favourite

    importFile(gplPath());
    EXPECT_TRUE(plat.messages.empty());
    EXPECT_EQ(favs(), (std::vector<std::u16string>{u"RGB(255,0,0)", u"rgb(0, 0,255)", u"RGB(1,2,3)",
                                                   u"RGB(255,0,0)", u"RGB(0,0,255)", u"RGB(1,2,3)"}));
    EXPECT_EQ(f->oKini, 1);
    stop();
    // Saved at the close as any change is, in the platform's form of the file.
    std::string saved = files::read(ini());
    std::erase(saved, '\r');
    EXPECT_EQ(saved,
              "[Favorites]\nNo.1=RGB(255,0,0)\nNo.2=rgb(0, 0,255)\nNo.3=RGB(1,2,3)\nNo.4=RGB(255,0,0)\n"
              "No.5=RGB(0,0,255)\nNo.6=RGB(1,2,3)\n");
}

TEST_F(PaletteFiles, AnImportIntoNoFavouritesReplacesThePlaceholders) {
    start();
    files::write(gplPath(), "GIMP Palette\r\n  9  8   7\tx\r\n");
    importFile(gplPath());
    EXPECT_EQ(favs(), std::vector<std::u16string>{u"RGB(9,8,7)"});
    // The imported favourite is chosen as any other.
    f->mnuFavSelList.userClick(1);
    EXPECT_EQ(copy(0), u"RGB(9,8,7)");
}

TEST_F(PaletteFiles, AFavouriteThatIsNoColourIsExportedAsACommentAndTheUserIsTold) {
    startWith("[Favorites]\nNo.1=RGB(300,0,0)\nNo.2=RGB(4,5,6)\n");
    exportFile(gplPath());
    EXPECT_EQ(files::read(gplPath()), "GIMP Palette\nName: p\n#\n# RGB(300,0,0)\n  4   5   6\tRGB(4,5,6)\n");
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].icon, forms::Platform::Icon::Information);
    EXPECT_EQ(plat.messages[0].text.rfind(u"1 件のお気に入りは色として読めない", 0), 0u);
}

TEST_F(PaletteFiles, AFailedExportSaysWhichFileAndLeavesNoHalfWrittenFile) {
    startWith(kThree);
#ifndef _WIN32
    // A file that is there and cannot be replaced stays as it was, with nothing beside it.
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    files::write(locked / "old.gpl", "GIMP Palette\n1 1 1\n");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(locked / "old.gpl", fs::perms::owner_read);
    exportFile(locked / "old.gpl");
    fs::permissions(locked, fs::perms::owner_all);
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].icon, forms::Platform::Icon::Exclamation);
    EXPECT_EQ(plat.messages[0].text,
              u"パレットファイルに書き出せませんでした。\n" + forms::u16((locked / "old.gpl").string()));
    EXPECT_EQ(files::read(locked / "old.gpl"), "GIMP Palette\n1 1 1\n");
    EXPECT_EQ(files::names(locked), std::set<std::string>{"old.gpl"});
#endif

    // The settings file itself is never written as a palette, by any of its names.
    plat.messages.clear();
    const std::string before = files::read(ini());
    exportFile(folder / "." / "velmora.ini");
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_NE(plat.messages[0].text.find(u"設定ファイル"), std::u16string::npos);
    EXPECT_EQ(files::read(ini()), before);
}

TEST_F(PaletteFiles, AMalformedFileIsRefusedWithItsLineAndChangesNothing) {
    startWith(kThree);
    struct Row {
        std::string bytes;
        std::u16string said;  // the message's line that tells why
    };
    const std::vector<Row> rows = {
        {"GIMP Palette\n1 2 3\n4 5 6\n7 8\n", u"4 行目: 色の行は"},
        {"GIMP Palette\r\n1 2 3\r\n256 0 0\r\n", u"3 行目: 色の値は 0 から 255 までです。"},
        {"[Favorites]\nNo.1=RGB(1,2,3)\n", u"1 行目: パレットファイルは「GIMP Palette」の行で始まります。"},
        {std::string(gpl::kMaxFileBytes + 1, '#'), u"ファイルが大きすぎます"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes.substr(0, 40));
        plat.messages.clear();
        files::write(gplPath(), r.bytes);
        importFile(gplPath());
        ASSERT_EQ(plat.messages.size(), 1u);
        const std::u16string& text = plat.messages[0].text;
        EXPECT_EQ(plat.messages[0].icon, forms::Platform::Icon::Exclamation);
        EXPECT_EQ(
            text.rfind(u"パレットファイルを読み込めませんでした。\n" + forms::u16(gplPath().string()) + u"\n",
                       0),
            0u)
            << forms::toUtf8(text);
        EXPECT_NE(text.find(r.said), std::u16string::npos) << forms::toUtf8(text);
        EXPECT_EQ(f->Kaz, 3);
        EXPECT_EQ(f->oKini, 0);
    }
    // A file that cannot be read at all (a folder) is refused the same way.
    plat.messages.clear();
    importFile(folder);
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_NE(plat.messages[0].text.find(u"ファイルを読めません。"), std::u16string::npos);
    const std::string before = files::read(ini());
    stop();
    EXPECT_EQ(files::read(ini()), before);
}

TEST_F(PaletteFiles, AnImportTheFavouritesCannotHoldIsRefusedWholeAndOneThatFitsIsTaken) {
    // 32,765 favourites: room for two more.
    std::string ini = "[Favorites]\n";
    for (int n = 1; n <= 32765; ++n) ini += "No." + std::to_string(n) + "=RGB(1,1,1)\n";
    startWith(ini);
    ASSERT_EQ(f->Kaz, 32765);
    files::write(gplPath(), "GIMP Palette\n1 2 3\n4 5 6\n7 8 9\n");
    importFile(gplPath());
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_NE(
        plat.messages[0].text.find(u"3 色は、お気に入りの上限 32767 件に入りきりません (あと 2 件まで)"),
        std::u16string::npos)
        << forms::toUtf8(plat.messages[0].text);
    EXPECT_EQ(f->Kaz, 32765);
    EXPECT_EQ(f->oKini, 0);

    files::write(gplPath(), "GIMP Palette\n1 2 3\n4 5 6\n");
    importFile(gplPath());
    EXPECT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(f->Kaz, 32767);
    EXPECT_EQ(f->mnuFavSelList[32767].caption(), u"RGB(4,5,6)");
    EXPECT_TRUE(f->mnuFavDelList[32767].visible());
}

TEST_F(PaletteFiles, AFileWithNoColourSaysSoAndAddsNothing) {
    startWith(kThree);
    files::write(gplPath(), "GIMP Palette\nName: empty\n#\n");
    importFile(gplPath());
    ASSERT_EQ(plat.messages.size(), 1u);
    EXPECT_EQ(plat.messages[0].icon, forms::Platform::Icon::Information);
    EXPECT_EQ(f->Kaz, 3);
    EXPECT_EQ(f->oKini, 0);
}

}  // namespace
