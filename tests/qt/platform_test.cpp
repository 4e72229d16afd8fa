// The Qt platform services: the real clipboard, the desktop's system colours and the
// program folder.
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPalette>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "color/contrast.h"
#include "hsl/frmHsl.h"
#include "view_fixture.h"

using QtServices = ViewFixture;

TEST_F(QtServices, ClipboardCarriesUnicodeTextBothWays) {
    forms::Platform& p = *plat;
    p.clipboardSetText(u"RGB(1,2,3) 色");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "RGB(1,2,3) 色");
    EXPECT_TRUE(p.clipboardHasText());

    QGuiApplication::clipboard()->setText("#ABCDEF");
    EXPECT_EQ(p.clipboardText(), u"#ABCDEF");

    p.clipboardClear();
    EXPECT_FALSE(p.clipboardHasText());

    // Something that is not text (a picture) is no text.
    auto* picture = new QMimeData;
    picture->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(picture);
    EXPECT_FALSE(p.clipboardHasText());
}

TEST_F(QtServices, SystemColoursFollowTheDesktopPaletteAndFallBackToTheClassicScheme) {
    const QPalette saved = QGuiApplication::palette();
    QPalette scheme = saved;
    scheme.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 2, 3));
    scheme.setColor(QPalette::Active, QPalette::Base, QColor(250, 240, 230));
    scheme.setColor(QPalette::Active, QPalette::ButtonText, QColor(9, 8, 7));
    QApplication::setPalette(scheme);

    struct Row {
        int n;
        forms::Colour expected;
    };
    const Row rows[] = {
        {13, 0x00030201},                 // highlight
        {5, 0x00E6F0FA},                  // window background: the base colour
        {18, 0x00070809},                 // button text
        {1, forms::classicSysColour(1)},  // the desktop: no counterpart
        {9, forms::classicSysColour(9)},  // title bar text: no counterpart
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(plat->sysColour(r.n), r.expected);
    }

    // A control coloured with a system colour takes the new value: the channel boxes'
    // back colour is the window background.
    const QColor base = widget("txtCol(0)")->palette().color(QPalette::Base);
    EXPECT_EQ(base, QColor(250, 240, 230));

    QApplication::setPalette(saved);
    EXPECT_EQ(widget("txtCol(0)")->palette().color(QPalette::Base),
              saved.color(QPalette::Active, QPalette::Base));
}

// A new desktop palette reaches the forms layer once the toolkit is done with it: the
// hue window's contrast of a sample whose letters are the window text colour itself
// follows, and a plain colour (the copy labels' black) stays as it is.
TEST_F(QtServices, ANewDesktopPaletteReachesTheContrastOfTheHueWindow) {
    f->cmbSys.userSelect(9);  // window text, as the back colour
    f->mnuEditBack_Click();   // the letters take the code itself
    f->mnuVisHsl.userClick();
    const QPalette saved = QGuiApplication::palette();
    QPalette scheme = saved;
    scheme.setColor(QPalette::Text, Qt::white);
    const forms::Colour back = forms::resolveColour(f->txtLook.backColor());
    const Rgb backRgb{back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF};
    ASSERT_NE(f->Hsl->lblRatio.caption(), ContrastText(ContrastRatio({255, 255, 255}, backRgb)));
    QApplication::setPalette(scheme);
    QTest::qWait(1);
    EXPECT_EQ(f->Hsl->lblRatio.caption(), ContrastText(ContrastRatio({255, 255, 255}, backRgb)));
    EXPECT_EQ(widget("txtLook")->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(widget("lblCopy(0)")->palette().color(QPalette::Window), QColor(Qt::black));
    QApplication::setPalette(saved);
    QTest::qWait(1);
}

TEST_F(QtServices, ProgramFolderIsTheExecutablesUnlessATestChoosesOne) {
    EXPECT_EQ(plat->programFolder(), folder.string());
    view::QtPlatform ordinary;
    EXPECT_EQ(ordinary.programFolder(), QCoreApplication::applicationDirPath().toStdString());
    const auto [w, h] = plat->screenSizeTwips();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(w, screen.width() * 15);
    EXPECT_EQ(h, screen.height() * 15);
}

// The folder goes to the desktop's opener as one argument, spaces and all, with no
// shell between: a stand-in xdg-open on PATH writes down what it was given.
TEST_F(QtServices, OpenFolderHandsTheFolderToTheDesktopsOpenerAsOneArgument) {
    const std::filesystem::path bin = testing_support::makeTempFolder();
    const std::filesystem::path shown = bin / "a folder; $(echo no)";
    std::filesystem::create_directories(shown);
    const std::filesystem::path record = bin / "args";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string()
               << ".part'\n"
               << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + savedPath);

    EXPECT_FALSE(plat->openFolder((bin / "missing").string()));
    ASSERT_TRUE(plat->openFolder(shown.string()));
    QElapsedTimer wait;
    wait.start();
    while (!std::filesystem::exists(record) && wait.elapsed() < 5000) QTest::qWait(20);
    std::ifstream in(record);
    std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(args, shown.string() + "\n");
    qputenv("PATH", savedPath);
    testing_support::removeFolder(bin);
}
