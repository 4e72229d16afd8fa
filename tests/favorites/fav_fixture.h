// The program on the headless platform with a settings file the test writes before
// start-up, and views of the two favourites menus.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "favorites/files.h"
#include "forms/text.h"
#include "support/app_fixture.h"

class FavFixture : public AppFixture {
protected:
    FavFixture() { startOnSetUp = false; }

    std::filesystem::path ini() const { return folder / "velmora.ini"; }

    // Writes the settings file (when `contents` is given) and starts the program.
    void startWith(const std::string& contents) {
        files::write(ini(), contents);
        start();
    }

    // The favourites as the choose menu holds them, after checking that both menus
    // agree and that only the placeholder's visibility tells "no favourite".
    std::vector<std::u16string> favs() {
        std::vector<std::u16string> out;
        auto& sel = f->mnuFavSelList;
        auto& del = f->mnuFavDelList;
        EXPECT_EQ(sel.size(), f->Kaz + 1);
        EXPECT_EQ(del.size(), f->Kaz + 1);
        EXPECT_EQ(sel[0].visible(), f->Kaz == 0);
        EXPECT_EQ(del[0].visible(), f->Kaz == 0);
        EXPECT_EQ(sel[0].caption(), u"キャンセル(&C)");
        EXPECT_EQ(del[0].caption(), u"キャンセル(&C)");
        for (int i = 1; i <= f->Kaz; ++i) {
            EXPECT_TRUE(sel.exists(i) && del.exists(i)) << i;
            if (!sel.exists(i) || !del.exists(i)) break;
            EXPECT_TRUE(sel[i].visible()) << i;
            EXPECT_TRUE(del[i].visible()) << i;
            EXPECT_EQ(sel[i].caption(), del[i].caption()) << i;
            out.push_back(sel[i].caption());
        }
        return out;
    }

    void setColour(int r, int g, int b) {
        f->txtCol[0].setText(forms::u16(std::to_string(r)));
        f->txtCol[1].setText(forms::u16(std::to_string(g)));
        f->txtCol[2].setText(forms::u16(std::to_string(b)));
    }

    // Offers favourite i for deletion and answers the dialog with `answer`.
    void offer(int i, std::function<void(frmDel&)> answer) {
        plat.onModal = [answer](forms::Form& dlg) { answer(static_cast<frmDel&>(dlg)); };
        f->mnuFavDelList.userClick(i);
        plat.onModal = nullptr;
    }
    void deleteFav(int i) {
        offer(i, [](frmDel& d) { d.cmdOk.userClick(); });
    }
};
