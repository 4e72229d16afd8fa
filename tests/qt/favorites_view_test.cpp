// The favourites menus of the real menu bar, across a restart, and the real deletion
// dialog shown modally.
#include <QPushButton>
#include <functional>

#include "view_fixture.h"

// Drives the favourites menus with real clicks and keys and compares their captions with the
// colours that were added. The helpers set a colour on the three bars, add it through the menu and
// read a sub-menu back, closing it again so that the next step starts with no menu open. The tests
// build on these for a restart, for deletion and cancelling in the modal dialog, and for menus
// changed while closed. The dialog blocks the click that opens it, so its checks are queued before
// that click.
class FavoritesView : public ViewFixture {
protected:
    // The bars are clicked at x equal to the value, so 200 means x = 200; y = 8 only has to fall
    // inside the bar.
    void setColour(int r, int g, int b) {
        const int v[3] = {r, g, b};
        for (int k = 0; k < 3; ++k)
            QTest::mouseClick(widget(("lblCol(" + std::to_string(k) + ")").c_str()), Qt::LeftButton, {},
                              QPoint(v[k], 8));
    }
    void addFavourite() { choose(openMenu("お気に入り(&A)"), "お気に入りに追加(&A)"); }
    // The captions are copied before the menus close. The sub-menu closes before its parent, and a
    // popup left open would catch the next test click.
    std::vector<std::string> favourites(const char* subMenu) {
        QMenu* sub = choose(openMenu("お気に入り(&A)"), subMenu);
        std::vector<std::string> items = shownItems(sub);
        QMenu* top = action(win->menuBar()->actions(), "お気に入り(&A)")->menu();
        if (sub) sub->close();
        if (top) top->close();
        return items;
    }
};

TEST_F(FavoritesView, TwoFavouritesAddedThroughTheMenuAreInBothMenusAfterARestart) {
    // An empty list still shows one item, the cancel entry.
    const std::vector<std::string> none = {"キャンセル(&C)"};
    EXPECT_EQ(favourites("お気に入りの選択(&S)"), none);

    setColour(10, 20, 30);
    addFavourite();
    setColour(200, 0, 100);
    addFavourite();

    // After this the favourites can only come from what was stored, not from the old form's
    // memory.
    stop();
    start();

    const std::vector<std::string> both = {"RGB(10,20,30)", "RGB(200,0,100)"};
    EXPECT_EQ(favourites("お気に入りの選択(&S)"), both);
    EXPECT_EQ(favourites("お気に入りの削除(&D)"), both);

    // Choosing one loads it into the editor.
    choose(choose(openMenu("お気に入り(&A)"), "お気に入りの選択(&S)"), "RGB(10,20,30)");
    // Both the copy label and the blue box (index 2, value 30) are checked. Before the choice the
    // restarted editor had not been given this colour.
    EXPECT_EQ(copyLabel(0), "RGB(10,20,30)");
    EXPECT_EQ(box(2), "30");
}

TEST_F(FavoritesView, OkInTheModalDeletionDialogRemovesTheFavourite) {
    setColour(1, 2, 3);
    addFavourite();
    setColour(4, 5, 6);
    addFavourite();

    // The sub-menu is opened before the call is queued; events processed while opening it could
    // otherwise run the checks with no dialog up.
    QMenu* offer = choose(openMenu("お気に入り(&A)"), "お気に入りの削除(&D)");
    // The dialog runs modally inside the item's click; its OK is pressed from inside
    // that run (a call queued just before the item is chosen, no timer).
    bool sawDialog = false;
    // The dialog's own event loop delivers this call while choose() below is still waiting. That
    // also keeps the locals captured by reference alive.
    QMetaObject::invokeMethod(
        win,
        [&] {
            view::FormWindow* d = plat->window(f->del());
            ASSERT_NE(d, nullptr);
            sawDialog = d->isVisible() && d->isModal();
            EXPECT_EQ(d->windowTitle(), "RGB(1,2,3)");
            EXPECT_EQ(d->client()->size(), QSize(210, 77));
            // The focus widget is meaningful only once the dialog is active, so this wait comes
            // before the focus check.
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            EXPECT_EQ(QApplication::focusWidget(), widget("cmdCancel", d));
            // Two pixels of slack allow for rounding when an odd size is halved.
            EXPECT_LE((d->frameGeometry().center() - win->frameGeometry().center()).manhattanLength(), 2);
            keepShot(d, "deletion");
            // The main window takes no input meanwhile.
            QTest::mouseClick(widget("lblCol(0)"), Qt::LeftButton, {}, QPoint(200, 8));
            // Red is still 4 from the last colour set, (4,5,6); had the click got through, it
            // would have become 200.
            EXPECT_EQ(f->Col[0], 4);
            QTest::mouseClick(widget<QPushButton>("cmdOk", d), Qt::LeftButton);
        },
        Qt::QueuedConnection);
    choose(offer, "RGB(1,2,3)");

    // Fails if the queued checks never ran, which would otherwise go unnoticed.
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(plat->window(f->del())->isVisible());
    const std::vector<std::string> rest = {"RGB(4,5,6)"};
    EXPECT_EQ(favourites("お気に入りの選択(&S)"), rest);
    EXPECT_EQ(favourites("お気に入りの削除(&D)"), rest);
}

TEST_F(FavoritesView, EnterEscAndTheCloseBoxInTheRealDialogKeepTheFavourite) {
    setColour(7, 8, 9);
    addFavourite();
    struct Row {
        const char* how;
        std::function<void(view::FormWindow&)> act;
    };
    // Enter goes to whichever widget has the focus, so that row depends on Cancel having it when
    // the dialog opens.
    const Row rows[] = {
        {"Enter right after opening",
         [](view::FormWindow&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Esc", [](view::FormWindow& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](view::FormWindow& d) { d.close(); }},
        {"Cancel button",
         [this](view::FormWindow& d) { QTest::mouseClick(widget("cmdCancel", &d), Qt::LeftButton); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.how);
        QMenu* offer = choose(openMenu("お気に入り(&A)"), "お気に入りの削除(&D)");
        QMetaObject::invokeMethod(
            win,
            [&] {
                view::FormWindow* d = plat->window(f->del());
                // A failed assertion here leaves only the lambda, not the test.
                ASSERT_TRUE(d && QTest::qWaitForWindowActive(d));
                r.act(*d);
            },
            Qt::QueuedConnection);
        choose(offer, "RGB(7,8,9)");
        EXPECT_FALSE(plat->window(f->del())->isVisible());
        // Dismissing hides the dialog but keeps the form loaded, and the next row opens it again.
        EXPECT_TRUE(f->del().loaded());
        EXPECT_EQ(favourites("お気に入りの選択(&S)"), std::vector<std::string>{"RGB(7,8,9)"});
    }
}

// The sub-menus' items follow every add and delete made while they are closed, also
// after they were opened once (some items shown before, more made since), and the
// keyboard reaches the last item.
TEST_F(FavoritesView, SubMenusShowEveryChangeMadeWhileTheyWereClosed) {
    const char* menus[] = {"お気に入りの選択(&S)", "お気に入りの削除(&D)"};
    std::vector<std::string> want;
    auto add = [&](int r) {
        // A bar takes 15 units per colour step: r = 3 gives 45 and the caption RGB(3,0,0). Green
        // and blue stay at their starting 0.
        f->BarToCol(0, static_cast<float>(15 * r));
        f->mnuFavAdd_Click();
        want.push_back("RGB(" + std::to_string(r) + ",0,0)");
    };
    auto deleteLast = [&] {
        // Points the deletion at the last favourite, matching the pop_back on the expected list.
        f->Lindex = f->Kaz;
        f->del().cmdOk_Click();
        want.pop_back();
    };
    for (int r = 1; r <= 3; ++r) add(r);
    for (const char* m : menus) EXPECT_EQ(favourites(m), want) << m;
    // The menus have now been shown with three items; three adds and one delete must leave
    // RGB(1,0,0) to RGB(5,0,0).
    for (int r = 4; r <= 6; ++r) add(r);
    deleteLast();
    for (const char* m : menus) EXPECT_EQ(favourites(m), want) << m;
    while (!want.empty()) deleteLast();
    // One add and delete on the emptied list must bring back the lone cancel entry, with no stale
    // item.
    add(7);
    deleteLast();
    for (const char* m : menus) EXPECT_EQ(favourites(m), std::vector<std::string>{"キャンセル(&C)"}) << m;
    add(8);
    add(9);

    // End moves to the last item, and Enter chooses it.
    QMenu* sub = choose(openMenu("お気に入り(&A)"), menus[0]);
    ASSERT_NE(sub, nullptr);
    QTest::keyClick(sub, Qt::Key_End);
    EXPECT_EQ(currentItem(sub), "RGB(9,0,0)");
    // Adding the last favourite left red at 9. Clearing it first means the 9 below can only come
    // from the chosen item.
    f->BarToCol(0, 0);
    QTest::keyClick(sub, Qt::Key_Return);
    EXPECT_EQ(box(0), "9");
}
