// The main window's real widgets: the bars, the channel boxes, the list, the paste
// button, the Edit menu, and the window's layout in pixels.
#include <QClipboard>
#include <QFontInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "view_fixture.h"

using MainWindowView = ViewFixture;

TEST_F(MainWindowView, StartsWithBlackInEveryViewAndTheFocusOnTheList) {
    EXPECT_EQ(copyLabel(0), "RGB(0,0,0)");
    EXPECT_EQ(copyLabel(1), "&H00000000");  // the "&" shown as it is
    EXPECT_EQ(copyLabel(2), "#000000");
    auto* list = widget<QComboBox>("cmbSys");
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->count(), 26);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(win->windowTitle(), "Velmora");
    const QImage shot = widget("picLook")->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(0, 0, 0));
}

TEST_F(MainWindowView, DragPastTheBarsEndGives255AndPastItsStartGives0) {
    QWidget* bar = widget("lblCol(0)");
    ASSERT_EQ(bar->size(), QSize(255, 17));

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 8));
    EXPECT_EQ(copyLabel(0), "RGB(100,0,0)");
    EXPECT_EQ(box(0), "100");

    QTest::mouseMove(bar, QPoint(200, 3));
    EXPECT_EQ(copyLabel(0), "RGB(200,0,0)");
    QTest::mouseMove(bar, QPoint(290, 30));  // beyond the right end and below the bar
    EXPECT_EQ(copyLabel(0), "RGB(255,0,0)");
    EXPECT_EQ(copyLabel(1), "&H000000FF");
    EXPECT_EQ(copyLabel(2), "#FF0000");
    EXPECT_EQ(bar->toolTip(), "FF");

    QTest::mouseMove(bar, QPoint(-5, 8));  // beyond the left end
    EXPECT_EQ(copyLabel(0), "RGB(0,0,0)");
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(-5, 8));

    // Without a button held, moving over the bar changes nothing.
    QTest::mouseMove(bar, QPoint(50, 8));
    EXPECT_EQ(f->Col[0], 0);
}

TEST_F(MainWindowView, EachBarPixelIsOneChannelUnit) {
    struct Row {
        int k, pixel;
        const char* rgb;
    };
    const Row rows[] = {
        {1, 0, "RGB(0,0,0)"}, {1, 1, "RGB(0,1,0)"}, {2, 254, "RGB(0,0,254)"}, {2, 128, "RGB(0,0,128)"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rgb);
        for (auto& b : f->txtCol) b.setText(u"0");
        QWidget* bar = widget(("lblCol(" + std::to_string(r.k) + ")").c_str());
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(r.pixel, 8));
        EXPECT_EQ(copyLabel(0), r.rgb);
    }
}

TEST_F(MainWindowView, TypingIntoTheBoxGoesThroughTheModel) {
    auto* red = widget<QLineEdit>("txtCol(0)");
    red->setFocus();
    QTest::keyClick(red, Qt::Key_End);
    QTest::keyClick(red, Qt::Key_Backspace);  // empty: the box becomes "0"
    EXPECT_EQ(red->text(), "0");
    QTest::keyClicks(red, "12");
    EXPECT_EQ(red->text(), "12");
    EXPECT_EQ(red->cursorPosition(), 2);
    EXPECT_EQ(copyLabel(0), "RGB(12,0,0)");
    EXPECT_EQ(copyLabel(1), "&H0000000C");
    EXPECT_EQ(copyLabel(2), "#0C0000");

    // Letters and Ctrl+V are discarded before they reach the box; a fourth digit is
    // over the box's length.
    QTest::keyClicks(red, "a");
    QTest::keyClick(red, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(red, "34");
    EXPECT_EQ(red->text(), "123");
    EXPECT_EQ(f->txtCol[0].text(), u"123");
    EXPECT_EQ(copyLabel(0), "RGB(123,0,0)");

    QTest::keyClicks(red, "9");
    EXPECT_EQ(red->text(), "123");
}

TEST_F(MainWindowView, TheBoxsOwnEditingReportsTheNewText) {
    auto* green = widget<QLineEdit>("txtCol(1)");
    green->setFocus();
    QTest::keyClick(green, Qt::Key_End);
    QTest::keyClick(green, Qt::Key_Backspace);
    QTest::keyClicks(green, "99");
    ASSERT_EQ(copyLabel(0), "RGB(0,99,0)");

    // Delete edits the box itself; the model takes the text and runs the update cycle.
    QTest::keyClick(green, Qt::Key_Home);
    QTest::keyClick(green, Qt::Key_Delete);
    EXPECT_EQ(green->text(), "9");
    EXPECT_EQ(copyLabel(0), "RGB(0,9,0)");

    // A paste of text the box refuses is undone in the widget too.
    QGuiApplication::clipboard()->setText("x1");
    QTest::keyClick(green, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(green->text(), "9");
    EXPECT_EQ(f->txtCol[1].text(), u"9");
    // A number that begins with a digit is taken, rounded halves to even.
    QGuiApplication::clipboard()->setText("1.5");
    green->selectAll();
    QTest::keyClick(green, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(green->text(), "1.5");
    EXPECT_EQ(copyLabel(0), "RGB(0,2,0)");
}

TEST_F(MainWindowView, TheClientAreaAndControlsHaveTheDesignedPixelGeometry) {
    QWidget* client = win->client();
    EXPECT_EQ(client->size(), QSize(315, 218));
    EXPECT_EQ(client->geometry().top(), win->menuBar()->geometry().bottom() + 1);  // right below the menu bar
    EXPECT_EQ(win->size(), QSize(315, 218 + win->menuBar()->height()));

    struct Row {
        const char* name;
        QRect rect;  // in the client area
    };
    const Row rows[] = {
        {"fraLook", {2, 0, 217, 57}},       {"txtLook", {10, 16, 201, 33}},
        {"fraCol", {2, 56, 311, 121}},      {"lblCol(0)", {10, 72, 255, 17}},
        {"lblCol(2)", {10, 120, 255, 17}},  {"txtCol(1)", {272, 96, 33, 18}},
        {"cmbSys", {10, 144, 257, 21}},     {"picLook", {272, 144, 33, 21}},
        {"lblCopy(0)", {9, 192, 100, 17}},  {"lblCopy(1)", {110, 192, 65, 17}},
        {"lblCopy(2)", {176, 192, 47, 17}}, {"cmdPaste", {226, 192, 23, 17}},
        {"cmdEnd", {260, 183, 53, 33}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QWidget* w = widget(r.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(QRect(w->mapTo(client, QPoint(0, 0)), w->size()), r.rect);
    }

    // The design's Japanese faces are drawn in installed Gothic families, at the design's
    // point sizes.
    struct FontRow {
        const char* name;
        const char* family;
        double points;
    };
    const FontRow fonts[] = {
        {"lblCol(0)", "IPAPGothic", 11.25}, {"lblCopy(0)", "IPAGothic", 9}, {"txtCol(0)", "IPAPGothic", 9}};
    for (const FontRow& r : fonts) {
        SCOPED_TRACE(r.name);
        const QFont font = widget(r.name)->font();
        EXPECT_EQ(QFontInfo(font).family(), r.family);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), r.points);
    }
    // The list's drop-down shows its entries in the list's own font and colours.
    auto* list = widget<QComboBox>("cmbSys");
    EXPECT_EQ(QFontInfo(list->font()).family(), "IPAPGothic");
    EXPECT_DOUBLE_EQ(list->font().pointSizeF(), 9.75);
    list->showPopup();
    QAbstractItemView* popup = list->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup->window()));
    EXPECT_EQ(popup->font(), list->font());
    EXPECT_EQ(popup->window()->font(), list->font());
    EXPECT_EQ(popup->window()->palette().color(QPalette::Base), list->palette().color(QPalette::Base));
    EXPECT_EQ(popup->window()->palette().color(QPalette::Text), list->palette().color(QPalette::Text));
    list->hidePopup();
}

TEST_F(MainWindowView, ChoosingASystemColourInTheRealListShowsItsCode) {
    auto* list = widget<QComboBox>("cmbSys");
    list->showPopup();
    QAbstractItemView* popup = list->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup->window()));
    const QModelIndex highlight = popup->model()->index(14, 0);  // 強調表示, system colour 13
    popup->scrollTo(highlight);
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(highlight).center());

    EXPECT_EQ(list->currentIndex(), 14);
    EXPECT_EQ(copyLabel(1), "&H8000000D");
    const QColor desktop = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(copyLabel(0),
              QString("RGB(%1,%2,%3)").arg(desktop.red()).arg(desktop.green()).arg(desktop.blue()));

    // A click on the swatch turns it into ordinary colour information.
    QTest::mouseClick(widget("picLook"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(copyLabel(1).left(4), "&H00");
}

TEST_F(MainWindowView, PasteButtonReadsTheRealClipboard) {
    QGuiApplication::clipboard()->setText("RGB(10,20,30)");
    QTest::mouseClick(widget("cmdPaste"), Qt::LeftButton);
    EXPECT_EQ(copyLabel(0), "RGB(10,20,30)");
    EXPECT_EQ(copyLabel(2), "#0A141E");
    EXPECT_EQ(box(2), "30");
}

TEST_F(MainWindowView, AnUnreadableClipboardShowsTheMessageBoxAndChangesNothing) {
    QGuiApplication::clipboard()->setText("hello");
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The message box blocks inside the click; it is read and closed from inside that
    // run (a call queued before the click, no timer).
    QMetaObject::invokeMethod(
        win,
        [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        },
        Qt::QueuedConnection);
    QTest::mouseClick(widget("cmdPaste"), Qt::LeftButton);
    EXPECT_EQ(text, "対応している形式ではありません。");
    EXPECT_EQ(title, "Velmora");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(copyLabel(0), "RGB(0,0,0)");
}

TEST_F(MainWindowView, PressingACopyLabelPutsItsTextOnTheClipboard) {
    QTest::mouseClick(widget("lblCol(2)"), Qt::LeftButton, {}, QPoint(255 / 2, 8));  // blue 127
    QTest::mouseClick(widget("lblCopy(2)"), Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#00007F");
}

TEST_F(MainWindowView, EditSwapInTheRealMenuRecoloursTheSampleText) {
    auto* sample = widget<QPlainTextEdit>("txtLook");
    auto colours = [&] {
        const QPalette p = sample->viewport()->palette();
        return std::pair(p.color(QPalette::Base), p.color(QPalette::Text));
    };
    ASSERT_EQ(colours(), std::pair(QColor(0, 0, 0), QColor(0xC0, 0xFF, 0xFF)));

    choose(openMenu("編集(&E)"), "ForeとBackの交換(&S)");

    EXPECT_EQ(colours(), std::pair(QColor(0xC0, 0xFF, 0xFF), QColor(0, 0, 0)));
    EXPECT_EQ(copyLabel(0), "RGB(192,255,255)");  // the new back colour is in the editor
}

TEST_F(MainWindowView, QuitButtonEndsTheProgram) {
    const QPointer<view::FormWindow> window = win;  // deleted once the event loop gets to it
    QTest::mouseClick(widget("cmdEnd"), Qt::LeftButton);
    EXPECT_FALSE(f->loaded());
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(plat->window(*f), nullptr);
}

TEST_F(MainWindowView, TheCloseBoxRunsTheShutDown) {
    win->close();
    EXPECT_FALSE(f->loaded());
    EXPECT_FALSE(f->pal().loaded());
    EXPECT_FALSE(f->del().loaded());
}
