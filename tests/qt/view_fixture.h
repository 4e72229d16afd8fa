// The whole program on the Qt view, on the offscreen platform: a fresh program folder,
// frmColor loaded with its real windows shown, and helpers that find the real widgets
// (by their controls' names) and act on them as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/frmColor.h"
#include "favorites/frmDel.h"
#include "palette/frmPal.h"
#include "qt/arraymenu.h"
#include "qt/convert.h"
#include "qt/formwindow.h"
#include "qt/qtplatform.h"
#include "support/app_fixture.h"
#include "support/program_ptr.h"

// So that a failing comparison prints the text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The one QApplication of the test program (test_app.cpp makes it before the first
// test and destroys it after the last).
inline QApplication& testApp() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        folder = testing_support::makeTempFolder();
        plat = std::make_unique<view::QtPlatform>(folder.string());
        forms::setPlatform(plat.get());
        start();
    }

    void TearDown() override {
        stop();
        plat.reset();
        forms::setPlatform(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // The program's start-up, and its window exposed on the screen.
    void start() {
        f = testing_support::makeProgram();
        f->load();
        win = plat->window(*f);
        ASSERT_NE(win, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    }

    // Closes the main window through its close box, as the user does.
    void stop() {
        if (f && f->loaded() && win) win->close();
        if (f && f->loaded()) f->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.reset();
        win = nullptr;
    }

    template <class W = QWidget>
    W* widget(const char* name, view::FormWindow* w = nullptr) {
        W* found = (w ? w : win)->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString copyLabel(int i) {
        return widget<QLabel>(("lblCopy(" + std::to_string(i) + ")").c_str())->text();
    }
    QString box(int k) { return widget<QLineEdit>(("txtCol(" + std::to_string(k) + ")").c_str())->text(); }

    // The action whose text is `text` among `actions`.
    static QAction* action(const QList<QAction*>& actions, const QString& text) {
        for (QAction* a : actions)
            if (a->text() == text) return a;
        return nullptr;
    }

    // Opens a menu of the menu bar by clicking its title; returns the open menu.
    QMenu* openMenu(const QString& title) {
        QMenuBar* bar = win->menuBar();
        QAction* a = action(bar->actions(), title);
        EXPECT_NE(a, nullptr) << title.toStdString();
        if (!a) return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
        QMenu* menu = a->menu();
        EXPECT_TRUE(menu && QTest::qWaitForWindowExposed(menu)) << title.toStdString();
        return menu;
    }

    // Chooses an item of an open menu by clicking it; returns its sub-menu, if any.
    QMenu* choose(QMenu* menu, const QString& text) {
        if (!menu) return nullptr;
        if (auto* rows = qobject_cast<view::ArrayMenu*>(menu)) {
            int row = 0;
            while (row < rows->rowCount() && rows->rowText(row) != text) ++row;
            EXPECT_LT(row, rows->rowCount()) << text.toStdString();
            if (row < rows->rowCount())
                QTest::mouseClick(menu, Qt::LeftButton, {}, rows->rowGeometry(row).center());
            return nullptr;
        }
        QAction* a = action(menu->actions(), text);
        EXPECT_NE(a, nullptr) << text.toStdString();
        if (!a) return nullptr;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        if (QMenu* sub = a->menu()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(sub)) << text.toStdString();
            return sub;
        }
        return nullptr;
    }

    // The texts of a menu's visible items, in order.
    static std::vector<std::string> shownItems(QMenu* menu) {
        std::vector<std::string> out;
        if (!menu) return out;
        if (auto* rows = qobject_cast<view::ArrayMenu*>(menu)) {
            for (int r = 0; r < rows->rowCount(); ++r)
                if (rows->rowText(r) != "-") out.push_back(rows->rowText(r).toStdString());
            return out;
        }
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) out.push_back(a->text().toStdString());
        return out;
    }

    // The text of a menu's current item; empty when none is current.
    static QString currentItem(QMenu* menu) {
        if (auto* rows = qobject_cast<view::ArrayMenu*>(menu)) return rows->rowText(rows->currentRow());
        return menu && menu->activeAction() ? menu->activeAction()->text() : QString();
    }

    // Saves a window's picture where the test run keeps its files, to be looked at.
    static void keepShot(QWidget* w, const char* name) {
        const char* base = std::getenv("VELMORA_TEST_TMP");
        if (!base || !*base) return;
        QDir().mkpath(QString::fromUtf8(base) + "/shots");
        w->grab().save(QString::fromUtf8(base) + "/shots/" + name + ".png");
    }

    std::filesystem::path folder;
    std::unique_ptr<view::QtPlatform> plat;
    testing_support::ProgramPtr f;
    view::FormWindow* win = nullptr;
};
