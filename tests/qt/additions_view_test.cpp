// The additions on the real widgets: the copy labels and channel boxes from the keyboard,
// the accessible tree of every window, the magnifier's pixels and place, and a pick from
// the program's own window.
#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <set>

#include "color/colortext.h"
#include "qt/eyedropper.h"
#include "view_fixture.h"

using AdditionsView = ViewFixture;

namespace {

QString nameOf(QObject* o) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Name) : QString();
}

// Every object in the accessible tree under `root`.
void collect(QAccessibleInterface* root, std::set<QObject*>& out, int depth = 0) {
    if (!root || depth > 20) return;
    if (root->object()) out.insert(root->object());
    for (int i = 0; i < root->childCount(); ++i) collect(root->child(i), out, depth + 1);
}

}  // namespace

TEST_F(AdditionsView, TabReachesTheCopyLabelsAfterThePasteButton) {
    QApplication::setActiveWindow(win);
    widget("cmbSys")->setFocus(Qt::TabFocusReason);
    std::vector<QString> order;
    for (int i = 0; i < 20 && order.size() < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // A copy label takes the focus through its focus proxy.
        QWidget* w = QApplication::focusWidget();
        if (w->parentWidget() && w->parentWidget()->focusProxy() == w) w = w->parentWidget();
        order.push_back(w->objectName());
    }
    auto at = std::find(order.begin(), order.end(), QStringLiteral("cmdPaste"));
    ASSERT_NE(at, order.end()) << testing::PrintToString(order);
    ASSERT_LE(std::distance(at, order.end()), 20);
    const std::vector<QString> expected = {"cmdPaste", "lblCopy(0)", "lblCopy(1)", "lblCopy(2)", "cmdEnd"};
    ASSERT_GE(std::distance(at, order.end()), 5);
    EXPECT_EQ(std::vector<QString>(at, at + 5), expected);
}

TEST_F(AdditionsView, SpaceAndEnterCopyWithThePressedLookWhileHeld) {
    f->GetPic(PackColor(255, 128, 0));
    QApplication::setActiveWindow(win);
    for (auto [index, key] : {std::pair{0, Qt::Key_Space}, std::pair{2, Qt::Key_Return}}) {
        SCOPED_TRACE(index);
        QWidget* label = widget(("lblCopy(" + std::to_string(index) + ")").c_str());
        const forms::Label& model = f->lblCopy[static_cast<size_t>(index)];
        label->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(label->hasFocus());
        QGuiApplication::clipboard()->clear();
        QTest::keyPress(label, key);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), view::qstr(f->CopyText[static_cast<size_t>(index)]));
        EXPECT_EQ(model.backColor(), 0x00FFFFC0);  // pressed
        // The key's repeats while held neither copy again nor flip the look back.
        QGuiApplication::clipboard()->clear();
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(label, &repeat);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
        EXPECT_EQ(model.backColor(), 0x00FFFFC0);
        QTest::keyRelease(label, key);
        EXPECT_EQ(model.backColor(), 0x00000000);
        EXPECT_EQ(model.foreColor(), 0x00FFFFC0);
    }
}

// What takes the focus of a copy label is, to assistive technology, a button with the
// label's name and text and a press action that copies, as Space does.
TEST_F(AdditionsView, AFocusedCopyLabelIsAButtonWithItsNameAndAPressAction) {
    f->GetPic(PackColor(255, 128, 0));
    QApplication::setActiveWindow(win);
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        QWidget* label = widget(("lblCopy(" + std::to_string(index) + ")").c_str());
        label->setFocus(Qt::TabFocusReason);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(focused);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        const QString name = a->text(QAccessible::Name);
        EXPECT_TRUE(name.contains(view::qstr(f->CopyText[static_cast<size_t>(index)]))) << name.toStdString();
        EXPECT_EQ(name, label->accessibleName());
        // Only the button is focused, not the label over it as well.
        EXPECT_TRUE(a->state().focused);
        QAccessibleInterface* l = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(l, nullptr);
        EXPECT_FALSE(l->state().focused);
        EXPECT_EQ(l->text(QAccessible::Name), label->accessibleName());
        ASSERT_NE(a->actionInterface(), nullptr);
        ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QGuiApplication::clipboard()->clear();
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), view::qstr(f->CopyText[static_cast<size_t>(index)]));
    }
}

TEST_F(AdditionsView, AFocusedCopyLabelShowsAFocusRectangle) {
    QApplication::setActiveWindow(win);
    QWidget* label = widget("lblCopy(0)");
    auto dotsAtLeftEdge = [label] {
        const QImage shot = label->grab().toImage();
        int lit = 0;
        for (int y = 0; y < shot.height(); ++y)
            if (QColor(shot.pixel(2, y)).lightness() > 100) ++lit;
        return lit;
    };
    widget("cmbSys")->setFocus();
    const int unfocused = dotsAtLeftEdge();  // the frame's light edge
    label->setFocus(Qt::TabFocusReason);
    EXPECT_GT(dotsAtLeftEdge(), unfocused + 2);
}

TEST_F(AdditionsView, ArrowAndPageKeysStepTheRealBox) {
    QApplication::setActiveWindow(win);
    auto* edit = widget<QLineEdit>("txtCol(0)");
    edit->setFocus();
    const struct {
        Qt::Key key;
        const char* box;
    } steps[] = {{Qt::Key_Down, "0"},     {Qt::Key_Up, "1"},       {Qt::Key_PageUp, "17"},
                 {Qt::Key_PageDown, "1"}, {Qt::Key_PageDown, "0"}, {Qt::Key_Up, "1"}};
    for (const auto& s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_EQ(box(0), s.box);
        EXPECT_EQ(copyLabel(0), QStringLiteral("RGB(%1,0,0)").arg(s.box));
    }
    f->txtCol[0].setText(u"250");
    QTest::keyClick(edit, Qt::Key_PageUp);
    EXPECT_EQ(box(0), "255");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(box(0), "255");
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(AdditionsView, EveryControlOfEveryWindowHasANameInTheAccessibleTree) {
    f->mnuVisPal_Click();  // the palette shown
    for (forms::Form* form : {static_cast<forms::Form*>(f.get()), static_cast<forms::Form*>(&f->pal()),
                              static_cast<forms::Form*>(&f->del())}) {
        view::FormWindow* w = plat->window(*form);
        ASSERT_NE(w, nullptr);
        std::set<QObject*> tree;
        collect(QAccessible::queryAccessibleInterface(w), tree);
        for (const forms::Control* c : form->controls()) {
            SCOPED_TRACE(c->name());
            QWidget* cw = w->widgetOf(c);
            ASSERT_NE(cw, nullptr);
            EXPECT_FALSE(nameOf(cw).isEmpty());
            if (cw->isVisibleTo(w)) {
                EXPECT_TRUE(tree.count(cw)) << "not in the accessible tree";
            }
        }
    }
    std::set<QString> boxes;
    for (int k = 0; k < 3; ++k) boxes.insert(nameOf(widget(("txtCol(" + std::to_string(k) + ")").c_str())));
    EXPECT_EQ(boxes.size(), 3u);
}

// What a screen reader reads follows the colour. (The value-change events that go with
// it reach assistive technology only where the platform's accessibility is active,
// which neither the offscreen platform nor a bare Xvfb has; they are not observed here.)
TEST_F(AdditionsView, AccessibleNamesFollowAColourChange) {
    EXPECT_EQ(nameOf(widget("lblCopy(0)")), "RGB形式: RGB(0,0,0)");
    QTest::mouseClick(widget("lblCol(1)"), Qt::LeftButton, {}, QPoint(128, 8));  // green 128
    EXPECT_EQ(nameOf(widget("txtCol(0)")), "赤: 0");
    EXPECT_EQ(nameOf(widget("txtCol(1)")), "緑: 128");
    EXPECT_EQ(nameOf(widget("lblCol(1)")), "緑のグラフ: 128");
    EXPECT_EQ(nameOf(widget("picLook")), "見本の色: #008000");
    EXPECT_EQ(nameOf(widget("lblCopy(0)")), "RGB形式: RGB(0,128,0)");
    EXPECT_EQ(nameOf(widget("lblCopy(1)")), "16進数形式: &H00008000");
    EXPECT_EQ(nameOf(widget("lblCopy(2)")), "HTML形式: #008000");
    EXPECT_EQ(nameOf(widget("cmdPaste")), "クリップボードから入力");
    f->cmbSys.userSelect(16);
    EXPECT_EQ(nameOf(widget("lblCopy(1)")), "16進数形式: &H8000000F");
}

// ---- the magnifier ----

TEST(Magnifier, EachPixelIsItsCellEnlargedAndTheCentreIsOutlined) {
    for (const QRgb centre : {qRgb(250, 250, 250), qRgb(10, 10, 10)}) {
        QImage cells(view::kLoupeCells, view::kLoupeCells, QImage::Format_RGB32);
        for (int y = 0; y < cells.height(); ++y)
            for (int x = 0; x < cells.width(); ++x) cells.setPixel(x, y, qRgb(x * 20, y * 20, 100));
        cells.setPixel(5, 5, centre);
        const QImage big = view::magnify(cells);
        ASSERT_EQ(big.size(), QSize(88, 88));
        const QRgb pen = qGray(centre) >= 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        for (int y = 0; y < 88; ++y) {
            for (int x = 0; x < 88; ++x) {
                const bool inCentre = x >= 40 && x <= 47 && y >= 40 && y <= 47;
                const bool outline = inCentre && (x == 40 || x == 47 || y == 40 || y == 47);
                ASSERT_EQ(big.pixel(x, y), outline ? pen : cells.pixel(x / 8, y / 8)) << x << "," << y;
            }
        }
    }
}

TEST(Magnifier, StandsBesideThePointerAndNeverOverTheGrabbedPixels) {
    const QRect screen(0, 0, 1024, 768);
    const QSize size(90, 108);
    for (const QPoint p : {QPoint(0, 0), QPoint(512, 384), QPoint(1023, 767), QPoint(1023, 0), QPoint(0, 767),
                           QPoint(940, 700), QPoint(900, 10)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        const QRect at(view::Magnifier::placeFor(p, size, screen), size);
        EXPECT_TRUE(screen.contains(at));
        const QRect grabbed(p.x() - 5, p.y() - 5, 11, 11);
        EXPECT_FALSE(at.intersects(grabbed));
    }
}

TEST_F(AdditionsView, APickFromTheProgramsOwnWindowTakesThePixelUnderThePointer) {
    f->GetPic(PackColor(12, 34, 56));
    view::ScreenPicker& picker = plat->screenPicker();
    auto send = [&](QEvent::Type type, Qt::MouseButton button, QWidget* over, QPoint local) {
        QWidget* m = picker.magnifier();
        const QPoint global = over->mapToGlobal(local);
        QMouseEvent e(type, m->mapFromGlobal(global), global, button,
                      type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(m, &e);
    };
    QWidget* bar = widget("lblCol(0)");
    const QPoint onBar(200, 8);  // right of the red value: the bar's back colour

    // Moving shows the pixel under the pointer in the magnifier; Esc cancels.
    f->mnuVisPick.userClick();
    ASSERT_TRUE(picker.active());
    send(QEvent::MouseMove, Qt::NoButton, bar, onBar);
    EXPECT_EQ(picker.magnifier()->centre(), QColor(255, 192, 192));
    QTest::keyClick(picker.magnifier(), Qt::Key_Escape);
    EXPECT_FALSE(picker.active());
    EXPECT_EQ(copyLabel(0), "RGB(12,34,56)");

    // A right click cancels too.
    f->mnuVisPick.userClick();
    send(QEvent::MouseButtonPress, Qt::RightButton, bar, onBar);
    EXPECT_FALSE(picker.active());
    EXPECT_EQ(copyLabel(0), "RGB(12,34,56)");

    // A left click takes it, as a whole colour.
    f->mnuVisPick.userClick();
    send(QEvent::MouseButtonPress, Qt::LeftButton, bar, onBar);
    EXPECT_FALSE(picker.active());
    EXPECT_EQ(copyLabel(0), "RGB(255,192,192)");
    EXPECT_FALSE(picker.magnifier()->isVisible());

    // Over the swatch, the swatch's own colour.
    f->GetPic(PackColor(1, 200, 3));
    // The view paints what changed at the end of the event, before the user can point
    // at it: let that paint pass run, as the event loop would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    f->mnuVisPick.userClick();
    QWidget* swatch = widget("picLook");
    send(QEvent::MouseButtonPress, Qt::LeftButton, swatch, swatch->rect().center());
    EXPECT_EQ(copyLabel(0), "RGB(1,200,3)");
    EXPECT_EQ(copyLabel(2), "#01C803");
}

namespace {

// The model's name of the control behind the widget with the focus (a copy label takes
// it through its focus proxy).
std::string focusedName() {
    QWidget* w = QApplication::focusWidget();
    if (w && w->parentWidget() && w->parentWidget()->focusProxy() == w) w = w->parentWidget();
    return w ? w->objectName().toStdString() : "none";
}

}  // namespace

// Ctrl+Tab and Shift+Tab leave the sample text as Tab does; the arrows choose among the
// target options, the option's Click run.
TEST_F(AdditionsView, TheSampleTextLetsTheFocusGoAndTheArrowsChooseTheTarget) {
    QApplication::setActiveWindow(win);
    widget("txtLook")->setFocus(Qt::TabFocusReason);
    const std::u16string before = f->txtLook.text();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(focusedName(), "optSel(0)");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), "txtLook");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), "cmdEnd");
    EXPECT_EQ(f->txtLook.text(), before);
    widget("optSel(1)")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(focusedName(), "optSel(0)");
    EXPECT_TRUE(f->optSel[0].value());
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(widget("optSel(0)"))->isChecked());
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(widget("optSel(1)"))->isChecked());
}

// A double-click's second press is a press like any other, on the text boxes too: the
// channel box's right-button check notes the value at it, and a copy label flips back.
TEST_F(AdditionsView, TheSecondPressOfADoubleClickReachesTheBoxesAndLabels) {
    auto* box = widget<QLineEdit>("txtCol(2)");
    f->txtCol[2].setText(u"42");
    f->OldCol = -1;
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(box, &dbl);
    EXPECT_EQ(f->OldCol, 42);
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        QWidget* label = widget("lblCopy(0)");
        const QPointF at(5, 5);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                               QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held =
                t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
            QMouseEvent e(t, at, label->mapToGlobal(at), b, held, Qt::NoModifier);
            QApplication::sendEvent(label, &e);
        }
        EXPECT_EQ(f->lblCopy[0].backColor(), 0x00000000) << b;
    }
}
