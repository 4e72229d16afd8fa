// The menu that draws item arrays from the model: the same pixels and size as a QMenu
// holding one action per item, the same keys, and a menu taller than the screen that
// fits it and scrolls to every item.
#include "qt/arraymenu.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "qt/convert.h"
#include "qt/style.h"

namespace {

struct Item {
    std::u16string caption;
    bool checked = false, enabled = true, visible = true;
};

// A menu owner whose entries are a plain item, then an array whose items 0.. are
// `items` (item 0 is made with the array).
struct Model {
    explicit Model(const std::vector<Item>& items, bool plainShown = true) {
        owner.setCaption(u"Owner");
        plain.setCaption(u"Plain &item");
        plain.setVisible(plainShown);
        owner.add(plain);
        owner.add(array);
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0) array.load(static_cast<int>(i));
            forms::MenuItem& m = array[static_cast<int>(i)];
            m.setCaption(items[i].caption);
            m.setChecked(items[i].checked);
            m.setEnabled(items[i].enabled);
            m.setVisible(items[i].visible);
        }
        array.onClick = [this](int16_t i) { clicks.push_back(i); };
        plain.onClick = [this] { clicks.push_back(-1); };
    }
    forms::MenuItem owner, plain;
    forms::MenuArray array;
    std::vector<int> clicks;
};

// The same entries as a QMenu of actions, made the way the view makes them.
std::unique_ptr<QMenu> actionMenu(const Model& m) {
    auto menu = std::make_unique<QMenu>();
    auto add = [&](const forms::MenuItem& item) {
        QAction* a = menu->addAction(view::qstr(item.caption()));
        a->setSeparator(item.isSeparator());
        a->setCheckable(item.checked());
        a->setChecked(item.checked());
        a->setEnabled(item.enabled());
        a->setVisible(item.visible());
    };
    add(m.plain);
    for (int i = 0; i < m.array.size(); ++i)
        if (m.array.exists(i)) add(m.array[i]);
    return menu;
}

QImage picture(QMenu& menu) {
    menu.resize(menu.sizeHint());
    return menu.grab().toImage();
}

class ArrayMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { view::setUpLook(); }
};

std::vector<Item> favourites(int n) {
    std::vector<Item> out{{u"キャンセル(&C)", false, true, false}};
    for (int i = 1; i <= n; ++i)
        out.push_back({u"RGB(" + view::u16str(QString::number(i * 37 % 256)) + u"," +
                       view::u16str(QString::number(i % 200)) + u",0)"});
    return out;
}

TEST_F(ArrayMenuTest, LooksLikeAQMenuOfTheSameItems) {
    // Every printable ASCII character (the widths' fast path), Japanese text and access
    // keys (measured by Qt), check marks, disabled and hidden items, separators that
    // QMenu drops (first, doubled, last), and a shortcut after a tab.
    std::u16string ascii;
    for (char16_t c = 0x20; c < 0x7F; ++c) ascii += c;
    const std::vector<std::vector<Item>> cases = {
        favourites(12),
        {{u"キャンセル(&C)"}},
        {{u"-"}, {u"RGB(1,2,3)"}, {u"-"}, {u"-"}, {u"RGB 見本 &x"}, {u"A&&B"}, {u"trailing&"}, {u"-"}},
        {{ascii},
         {u"RGB(10,20,30)", true},
         {u"RGB(40,50,60)", false, false},
         {u"hidden", false, true, false}},
        {{u"RGB(1,1,1)\tCtrl+1"}, {u"WWWWWWWWWWWWWWWW"}, {u"iiii"}},
    };
    // And one menu per caption, so that every caption's own width is compared.
    const size_t shared = cases.size();
    std::vector<std::vector<Item>> all = cases;
    for (const char16_t* c :
         {u"RGB(255,255,255)", u"RGB 赤", u"RGB 見本テキスト、かな。", u"ＲＧＢ（１，２，３）",
          u"rgb ｱｲｳ 漢字&z", u"RGB café ±½", u"RGB がぎ", u"RGB 빨강", u"W", u"&&&"})
        all.push_back({{c}});
    for (size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        Model m(all[k], k < shared);
        view::ArrayMenu rows(QStringLiteral("Owner"), m.owner.entries, nullptr);
        auto actions = actionMenu(m);
        EXPECT_EQ(rows.sizeHint(), actions->sizeHint());
        EXPECT_EQ(picture(rows), picture(*actions));

        // The current item: the second shown one, reached by the same keys.
        for (QMenu* menu : {static_cast<QMenu*>(&rows), actions.get()}) {
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
        }
        EXPECT_EQ(picture(rows), picture(*actions));
    }
}

TEST_F(ArrayMenuTest, FollowsTheArrayAsItGrowsAndShrinks) {
    Model m(favourites(3));
    view::ArrayMenu rows(QStringLiteral("Owner"), m.owner.entries, nullptr);
    EXPECT_EQ(rows.rowCount(), 4);  // the plain item and three favourites
    m.array.load(4);                // made hidden, like item 0
    m.array[4].setCaption(u"RGB(255,255,255)");
    m.array[4].setVisible(true);
    m.array[2].setVisible(false);
    m.array[1].setCaption(u"RGB(9,9,9)");
    std::vector<QString> shown;
    for (int r = 0; r < rows.rowCount(); ++r) shown.push_back(rows.rowText(r));
    EXPECT_EQ(shown, (std::vector<QString>{"Plain &item", "RGB(9,9,9)", "RGB(111,3,0)", "RGB(255,255,255)"}));
    EXPECT_EQ(rows.sizeHint(), actionMenu(m)->sizeHint());
    m.array.unload(4);
    m.array.unload(3);
    EXPECT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.rowText(1), "RGB(9,9,9)");
    rows.detach();
    m.array.load(3);  // no longer followed, and nothing is left pointing at the menu
    EXPECT_EQ(m.array[3].view(), nullptr);
    EXPECT_EQ(m.array.view(), nullptr);
}

TEST_F(ArrayMenuTest, KeysMoveAndChooseAsInAQMenu) {
    Model m({{u"キャンセル(&C)", false, true, false},
             {u"RGB(&1,0,0)"},
             {u"-"},
             {u"RGB(2,0,0)", false, false},
             {u"&RGB(3,0,0)"},
             {u"&RGB(4,0,0)"},
             {u"RGB(5,0,0)"}});
    view::ArrayMenu rows(QStringLiteral("Owner"), m.owner.entries, nullptr);
    auto actions = actionMenu(m);
    std::vector<QString> chosen;
    QObject::connect(actions.get(), &QMenu::triggered, [&](QAction* a) { chosen.push_back(a->text()); });
    auto current = [](QMenu& menu) {
        if (auto* r = qobject_cast<view::ArrayMenu*>(&menu)) return r->rowText(r->currentRow());
        return menu.activeAction() ? menu.activeAction()->text() : QString();
    };
    // Arrows that wrap and pass over the separator, Tab, Home, End, pages, an access key
    // two items share (the current one moves between them) and one only one item has
    // (chosen at once), Enter on the current item and on the disabled one.
    const Qt::Key keys[] = {Qt::Key_Down,   Qt::Key_Up,      Qt::Key_Down, Qt::Key_Tab,  Qt::Key_Down,
                            Qt::Key_Down,   Qt::Key_Backtab, Qt::Key_End,  Qt::Key_Home, Qt::Key_PageDown,
                            Qt::Key_PageUp, Qt::Key_R,       Qt::Key_R,    Qt::Key_R,    Qt::Key_1,
                            Qt::Key_Home,   Qt::Key_Return,  Qt::Key_End,  Qt::Key_Up,   Qt::Key_Up,
                            Qt::Key_Up,     Qt::Key_Return,  Qt::Key_Space};
    for (const Qt::Key k : keys) {
        SCOPED_TRACE(QKeySequence(k).toString().toStdString());
        QTest::keyClick(&rows, k);
        QTest::keyClick(actions.get(), k);
        EXPECT_EQ(current(rows), current(*actions));
    }
    std::vector<QString> clicked;
    for (int i : m.clicks)
        clicked.push_back(i < 0 ? view::qstr(m.plain.caption()) : view::qstr(m.array[i].caption()));
    EXPECT_EQ(clicked, chosen);
    EXPECT_FALSE(chosen.empty());
}

TEST_F(ArrayMenuTest, AssistiveTechnologySeesEveryRowAsAMenuItem) {
    Model m({{u"キャンセル(&C)", false, true, false}, {u"RGB(1,2,3)"}, {u"A&&B", true}});
    view::ArrayMenu rows(QStringLiteral("お気に入りの選択(&S)"), m.owner.entries, nullptr);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&rows);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    ASSERT_EQ(menu->childCount(), 3);
    const QString names[] = {"Plain item", "RGB(1,2,3)", "A&B"};
    for (int r = 0; r < 3; ++r) {
        QAccessibleInterface* row = menu->child(r);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(QAccessible::Name), names[r]);
        EXPECT_EQ(row->role(), QAccessible::MenuItem);
        EXPECT_EQ(row->parent(), menu);
        EXPECT_EQ(menu->indexOfChild(row), r);
        EXPECT_EQ(row, menu->child(r));  // the same interface each time
    }
    EXPECT_FALSE(menu->child(0)->text(QAccessible::Accelerator).isEmpty());
    EXPECT_TRUE(menu->child(2)->state().checked);

    QTest::keyClick(&rows, Qt::Key_Down);
    EXPECT_TRUE(menu->child(0)->state().focused);
    EXPECT_EQ(menu->focusChild(), menu->child(0));
    menu->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(m.clicks.empty());  // chosen from the event loop: the call itself returns first
    QCoreApplication::processEvents();
    EXPECT_EQ(m.clicks, std::vector<int>{1});
}

TEST_F(ArrayMenuTest, AMenuTallerThanTheScreenFitsItAndScrollsToEveryItem) {
    Model m(favourites(5000));
    view::ArrayMenu rows(QStringLiteral("Owner"), m.owner.entries, nullptr);
    rows.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rows));
    const QRect screen = rows.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(rows.geometry()))
        << rows.geometry().y() << "+" << rows.geometry().height() << " in " << screen.height();
    EXPECT_GT(rows.height(), screen.height() / 2);

    QTest::keyClick(&rows, Qt::Key_End);
    EXPECT_EQ(rows.currentRow(), 5000);
    EXPECT_EQ(rows.rowText(5000), "RGB(168,0,0)");
    const QRect last = rows.rowGeometry(5000);
    EXPECT_TRUE(rows.rect().contains(last)) << last.y();

    // Clicking a row far down, after it is scrolled into view, chooses that favourite.
    const QRect far = rows.rowGeometry(2500);
    EXPECT_TRUE(rows.rect().contains(far));
    QTest::mouseClick(&rows, Qt::LeftButton, {}, far.center());
    EXPECT_EQ(m.clicks, std::vector<int>{2500});
    EXPECT_FALSE(rows.isVisible());
}

}  // namespace
