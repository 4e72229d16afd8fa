// The palette window's real widgets, opened through the real View menu.
#include <QAccessible>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "view_fixture.h"

class PaletteView : public ViewFixture {
protected:
    view::FormWindow* openPalette() {
        choose(openMenu("表示(&V)"), "パレット(&P)");
        view::FormWindow* p = plat->window(f->pal());
        EXPECT_TRUE(p && QTest::qWaitForWindowExposed(p));
        return p;
    }
};

TEST_F(PaletteView, OpensBesideTheMainWindowWithItsFieldRendered) {
    view::FormWindow* p = openPalette();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(f->mnuVisPal.checked());
    EXPECT_TRUE(action(win->menuBar()->actions(), "表示(&V)")->menu()->actions().first()->isChecked());
    EXPECT_EQ(p->windowTitle(), "パレット");
    EXPECT_EQ(p->client()->size(), QSize(142, 237));
    EXPECT_EQ(p->frameGeometry().left(), win->frameGeometry().right() + 1);
    EXPECT_EQ(p->frameGeometry().top(), win->frameGeometry().top());

    // Red fixed at 0: pixel (x, y) of the field is RGB(0, 2x, 2y).
    QWidget* field = widget("picPal", p);
    ASSERT_EQ(field->size(), QSize(127, 127));
    const QImage shot = field->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(10, 20)), QColor(0, 20, 40));
    EXPECT_EQ(QColor(shot.pixel(126, 0)), QColor(0, 252, 0));
    keepShot(p, "palette");
    keepShot(win, "main");
}

TEST_F(PaletteView, APressOnTheFieldLoadsThatPixelIntoTheChannelBoxes) {
    view::FormWindow* p = openPalette();
    ASSERT_NE(p, nullptr);
    QWidget* field = widget("picPal", p);
    auto* info = widget<QLabel>("lblInfo", p);

    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_EQ(box(0), "0");
    EXPECT_EQ(box(1), "20");
    EXPECT_EQ(box(2), "40");
    EXPECT_EQ(info->text(), "RGB(0,20,40)");
    EXPECT_EQ(field->cursor().shape(), Qt::CrossCursor);

    // Dragged outside the field, nothing is picked and the pointer is the arrow.
    QTest::mouseMove(field, QPoint(140, 20));
    EXPECT_EQ(box(1), "20");
    EXPECT_EQ(field->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(field, QPoint(50, 60));
    EXPECT_EQ(copyLabel(0), "RGB(0,100,120)");
    QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(50, 60));
    EXPECT_EQ(info->text(), "RGB(Red,Green,Blue)");
}

TEST_F(PaletteView, TheBarAndTheFixedChannelReRenderTheField) {
    view::FormWindow* p = openPalette();
    ASSERT_NE(p, nullptr);
    QTest::mouseClick(widget<QRadioButton>("optChk(2)", p), Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_TRUE(f->pal().optChk[2].value());
    EXPECT_FALSE(widget<QRadioButton>("optChk(0)", p)->isChecked());

    QWidget* bar = widget("lblBar", p);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(60, 8));  // 60 px: blue 120
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(60, 8));
    EXPECT_EQ(box(2), "120");
    const QImage shot = widget("picPal", p)->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(3, 4)), QColor(6, 8, 120));  // red x 2, green y 2, blue fixed

    // Hide closes it; the menu's check mark goes.
    QTest::mouseClick(widget<QPushButton>("cmdHide", p), Qt::LeftButton);
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(f->mnuVisPal.checked());
}

TEST_F(PaletteView, EscAndTheCloseBoxOnlyHideThePalette) {
    for (const char* how : {"Esc", "close box"}) {
        SCOPED_TRACE(how);
        view::FormWindow* p = openPalette();
        ASSERT_NE(p, nullptr);
        if (std::string(how) == "Esc")
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : p, Qt::Key_Escape);
        else
            p->close();
        EXPECT_FALSE(p->isVisible());
        EXPECT_TRUE(f->pal().loaded());
        EXPECT_FALSE(f->mnuVisPal.checked());
        EXPECT_EQ(plat->window(f->pal()), p);
    }
}

TEST_F(PaletteView, MinimisingTheMainWindowHidesThePaletteAndRestoringShowsIt) {
    view::FormWindow* p = openPalette();
    ASSERT_NE(p, nullptr);
    win->showMinimized();
    EXPECT_EQ(f->state(), forms::Form::State::Minimized);
    EXPECT_FALSE(p->isVisible());
    win->showNormal();
    EXPECT_EQ(f->state(), forms::Form::State::Normal);
    EXPECT_TRUE(p->isVisible());
}

// The window manager iconifies the palette with its owner, and that notice reaches the
// palette's window after the model has hidden it: it must not count as the user's
// minimise, and the palette comes back in the normal state without pulling the main
// window down again.
TEST_F(PaletteView, TheWindowManagersIconifyOfTheHiddenPaletteIsNoUserMinimise) {
    view::FormWindow* p = openPalette();
    ASSERT_NE(p, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        win->showMinimized();
        ASSERT_FALSE(p->isVisible());
        p->setWindowState(p->windowState() | Qt::WindowMinimized);  // what the window manager did
        EXPECT_EQ(f->pal().state(), forms::Form::State::Normal);
        win->showNormal();
        EXPECT_EQ(f->state(), forms::Form::State::Normal);
        EXPECT_FALSE(win->isMinimized());
        EXPECT_TRUE(p->isVisible());
        EXPECT_FALSE(p->isMinimized());
    }
}

// The palette's tab order: the field and the bar take the focus, the labels never.
TEST_F(PaletteView, TheFieldAndTheBarAreInTheTabOrder) {
    view::FormWindow* p = openPalette();
    ASSERT_NE(p, nullptr);
    QStringList order;
    QWidget* w = p->client();
    for (int i = 0; i < 100 && (w = w->nextInFocusChain()) != p->client();)
        if (w->window() == p && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() && ++i)
            order << w->objectName();
    EXPECT_EQ(order, (QStringList{"picPal", "picBar", "optChk(0)", "optChk(1)", "optChk(2)", "chkRefresh",
                                  "cmdHide"}));
    // A press on the field gives it the focus.
    QTest::mousePress(widget("picPal", p), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(widget("picPal", p), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(f->pal().focused(), &f->pal().picPal);
}

// The field and the bar from the keyboard, through the real widgets: the keys reach the
// palette's handlers, and the focused one shows a focus mark (and the field its point).
TEST_F(PaletteView, TheFieldAndTheBarAnswerKeysAndShowTheFocus) {
    view::FormWindow* p = openPalette();
    ASSERT_NE(p, nullptr);
    QWidget* field = widget("picPal", p);
    QWidget* bar = widget("picBar", p);
    const QImage before = field->grab().toImage();
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(field->hasFocus());

    // The point starts in the middle, (63, 63): red fixed at 0, so RGB(0, 126, 126).
    for (int i = 0; i < 3; ++i) QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f->pal().picPal.marker().x, 66);
    EXPECT_EQ(f->pal().picPal.marker().y, 73);
    const QImage marked = field->grab().toImage();
    // The mark: the frame at the edge and a square around the point, the point's own
    // pixel and the rest of the field untouched.
    EXPECT_NE(marked.pixel(0, 0), before.pixel(0, 0));
    EXPECT_NE(marked.pixel(126, 60), before.pixel(126, 60));
    EXPECT_NE(marked.pixel(64, 73), before.pixel(64, 73));
    EXPECT_NE(marked.pixel(66, 71), before.pixel(66, 71));
    EXPECT_EQ(marked.pixel(66, 73), before.pixel(66, 73));
    EXPECT_EQ(marked.pixel(30, 30), before.pixel(30, 30));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(box(0), "0");
    EXPECT_EQ(box(1), "132");
    EXPECT_EQ(box(2), "146");
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(box(1), "130");

    // The bar: its own keys move the fixed value; the field loses its mark.
    const QImage plainBar = bar->grab().toImage();
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(bar->hasFocus());
    EXPECT_EQ(field->grab().toImage().pixel(0, 0), before.pixel(0, 0));
    QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(box(0), "255");
    EXPECT_EQ(f->pal().Kosa, 255);
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(box(0), "254");
    QTest::keyClick(bar, Qt::Key_Home);
    EXPECT_EQ(box(0), "0");
    QTest::keyClick(bar, Qt::Key_PageUp);
    EXPECT_EQ(box(0), "32");
    // The bar's focus mark runs along its edge.
    EXPECT_NE(bar->grab().toImage().pixel(bar->width() - 1, 5), plainBar.pixel(bar->width() - 1, 5));
    keepShot(p, "palette-keys");
}

// The bars as a screen reader finds them: sliders whose value is the channel's, current
// after every press (the palette bar and its label alike).
TEST_F(PaletteView, TheBarsAreSlidersWhoseValueIsCurrentAfterEveryPress) {
    view::FormWindow* p = openPalette();
    ASSERT_NE(p, nullptr);
    QWidget* bar = widget("picBar", p);
    QWidget* label = widget("lblBar", p);
    const auto valueOf = [](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a && a->valueInterface() ? a->valueInterface()->currentValue().toInt() : -1;
    };
    for (int px : {60, 10, 128, 0, 33}) {
        SCOPED_TRACE(px);
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(px, 8));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(px, 8));
        const int kosa = std::min(2 * px, 255);
        ASSERT_EQ(f->pal().Kosa, kosa);
        EXPECT_EQ(valueOf(bar), kosa);
        EXPECT_EQ(valueOf(label), kosa);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::Slider);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->role(), QAccessible::Slider);
    }
    // The main window's bars too; a channel box stays an edit.
    QTest::mousePress(widget("lblCol(1)"), Qt::LeftButton, {}, QPoint(77, 8));
    EXPECT_EQ(valueOf(widget("lblCol(1)")), 77);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("txtCol(1)"))->role(), QAccessible::EditableText);
}

// Option buttons as a screen reader finds them: radio buttons, checked while selected,
// whose press selects them (Qt's own exclusivity is off, which it reports as check boxes).
TEST_F(PaletteView, OptionButtonsAreRadioButtonsWithAPressAction) {
    view::FormWindow* p = openPalette();
    ASSERT_NE(p, nullptr);
    for (const char* name : {"optSel(0)", "optSel(1)"}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget(name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::RadioButton) << name;
        EXPECT_TRUE(a->state().checkable);
    }
    QAccessibleInterface* opt1 = QAccessible::queryAccessibleInterface(widget("optChk(1)", p));
    ASSERT_NE(opt1, nullptr);
    EXPECT_EQ(opt1->role(), QAccessible::RadioButton);
    EXPECT_FALSE(opt1->state().checked);
    EXPECT_EQ(opt1->text(QAccessible::Name), "青×赤＋緑");
    ASSERT_NE(opt1->actionInterface(), nullptr);
    opt1->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(f->pal().optChk[1].value());
    EXPECT_FALSE(f->pal().optChk[0].value());
    EXPECT_TRUE(opt1->state().checked);
    EXPECT_EQ(f->pal().lblBar.caption(), u"Green");
}

// The windows of the dialog border style are dialogs to assistive technology, with their
// captions for names; the main window is not.
TEST_F(PaletteView, ThePaletteAndTheDeletionDialogAreDialogs) {
    ASSERT_NE(openPalette(), nullptr);
    const struct {
        forms::Form* form;
        QAccessible::Role role;
        const char* name;
    } rows[] = {
        {&f->pal(), QAccessible::Dialog, "パレット"},
        {&f->del(), QAccessible::Dialog, nullptr},
        {f.get(), QAccessible::Window, nullptr},
    };
    for (const auto& row : rows) {
        QWidget* w = plat->window(*row.form);
        ASSERT_NE(w, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), row.role) << row.form->name();
        if (row.name) {
            EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(row.name));
        }
        EXPECT_GT(a->childCount(), 0);
    }
}

// Each option group is one grouping to assistive technology, named, the parent and the
// label of its options and nothing else: the main window's frame "対象", and for the
// palette's options, placed on the form itself, a group the client area holds where
// they were.
TEST_F(PaletteView, EachOptionGroupIsANamedGroupingOfItsOwn) {
    view::FormWindow* p = openPalette();
    ASSERT_NE(p, nullptr);
    const struct {
        std::vector<const char*> options;
        view::FormWindow* window;
        const char* group;
    } rows[] = {
        {{"optSel(0)", "optSel(1)"}, nullptr, "対象"},
        {{"optChk(0)", "optChk(1)", "optChk(2)"}, p, "固定チャンネル"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.group);
        QAccessibleInterface* group = nullptr;
        for (const char* name : row.options) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget(name, row.window));
            ASSERT_NE(a, nullptr);
            QAccessibleInterface* parent = a->parent();
            ASSERT_NE(parent, nullptr) << name;
            if (!group) group = parent;
            EXPECT_EQ(parent, group) << name;
            EXPECT_GE(parent->indexOfChild(a), 0) << name;
            bool labelled = false;
            for (const auto& [target, kind] : a->relations(QAccessible::Label)) labelled |= target == group;
            EXPECT_TRUE(labelled) << name;
        }
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->role(), QAccessible::Grouping);
        EXPECT_EQ(group->text(QAccessible::Name), QString::fromUtf8(row.group));
        EXPECT_EQ(group->childCount(), static_cast<int>(row.options.size()));
        for (int i = 0; i < group->childCount(); ++i)
            EXPECT_EQ(group->child(i)->role(), QAccessible::RadioButton);
        // The group is in its window's tree: its parent lists it.
        ASSERT_NE(group->parent(), nullptr);
        EXPECT_GE(group->parent()->indexOfChild(group), 0);
        EXPECT_EQ(group->parent()->child(group->parent()->indexOfChild(group)), group);
    }
    // The palette's other controls stay where they were.
    QAccessibleInterface* client =
        QAccessible::queryAccessibleInterface(widget("optChk(0)", p)->parentWidget());
    ASSERT_NE(client, nullptr);
    EXPECT_GE(client->indexOfChild(QAccessible::queryAccessibleInterface(widget("chkRefresh", p))), 0);
    EXPECT_GE(client->indexOfChild(QAccessible::queryAccessibleInterface(widget("picBar", p))), 0);
}

// The system colour list is named as described, whatever entry it shows; the entry is
// its value and the selected entry of its list.
TEST_F(PaletteView, TheSystemColourListKeepsItsNameAndShowsItsEntryAsItsValue) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget("cmbSys"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ComboBox);
    for (int entry : {0, 3, 25}) {
        SCOPED_TRACE(entry);
        f->cmbSys.userSelect(entry);
        const QString shown = qobject_cast<QComboBox*>(widget("cmbSys"))->currentText();
        EXPECT_EQ(a->text(QAccessible::Name), "システムカラー");
        EXPECT_EQ(a->text(QAccessible::Value), shown);
        ASSERT_EQ(a->childCount(), 1);
        QAccessibleInterface* list = a->child(0);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->parent(), a);
        QStringList selected;
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->state().selected) selected << list->child(i)->text(QAccessible::Name);
        EXPECT_EQ(selected, QStringList{shown});
    }
}
