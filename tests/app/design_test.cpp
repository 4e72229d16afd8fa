// The main window's designed texts, written out here as the design gives them, so that
// a mistyped caption, tooltip, menu caption or access key fails: the controls, the
// menu bar in its order, and the system colour list's 26 entries.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/app_fixture.h"

namespace {

using Design = AppFixture;

// A control's caption, for the kinds that have one; nullopt for the others.
std::optional<std::u16string> captionOf(const forms::Control* c) {
    if (auto* x = dynamic_cast<const forms::Frame*>(c)) return x->caption();
    if (auto* x = dynamic_cast<const forms::Label*>(c)) return x->caption();
    if (auto* x = dynamic_cast<const forms::OptionButton*>(c)) return x->caption();
    if (auto* x = dynamic_cast<const forms::CommandButton*>(c)) return x->caption();
    return std::nullopt;
}

TEST_F(Design, ControlsCarryTheirDesignedCaptionsAndTooltips) {
    EXPECT_EQ(f->caption(), u"Velmora");
    struct Row {
        const forms::Control* c;
        std::optional<std::u16string> caption;  // nullopt: a kind without one, or set at start-up
        std::u16string toolTip;
    };
    const Row rows[] = {
        {&f->fraLook, u"見本", u""},
        {&f->txtLook, std::nullopt, u"テキストは編集できます"},
        {&f->fraSel, u"対象", u""},
        {&f->optSel[0], u"ForeColor", u"文字の色など"},
        {&f->optSel[1], u"BackColor", u"背景色"},
        {&f->fraCol, u"色情報", u"グラフはマウスで操作できます"},
        {&f->picCol[0], std::nullopt, u""},
        {&f->lblCol[0], u"Red", u"00"},
        {&f->picCol[1], std::nullopt, u""},
        {&f->lblCol[1], u"Green", u"00"},
        {&f->picCol[2], std::nullopt, u""},
        {&f->lblCol[2], u"Blue", u"00"},
        {&f->txtCol[0], std::nullopt, u""},
        {&f->txtCol[1], std::nullopt, u""},
        {&f->txtCol[2], std::nullopt, u""},
        {&f->cmbSys, std::nullopt, u""},
        {&f->picLook, std::nullopt, u"クリックでシステムカラーを普通の色情報に変更"},
        {&f->fraCopy, u"クリップボード", u"クリックでクリップボードに出力"},
        {&f->lblCopy[0], std::nullopt, u"RGB()関数"},
        {&f->lblCopy[1], std::nullopt, u"システムカラー対応"},
        {&f->lblCopy[2], std::nullopt, u"HTML形式"},
        {&f->cmdPaste, u"<<", u"クリップボードから入力"},
        {&f->cmdEnd, u"終了(&Q)", u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.c->name());
        if (r.caption) {
            EXPECT_EQ(captionOf(r.c), r.caption);
        }
        EXPECT_EQ(r.c->toolTip(), r.toolTip);
    }
    // "&" is an ordinary character on the copy labels, whose texts begin with "&H".
    for (const auto& l : f->lblCopy) EXPECT_FALSE(l.mnemonic);
}

// The menu bar item by item, in order, with each item's depth: the designed captions
// with their access keys, and the two additions (the further notations, whose items
// are the current colour's texts, the eyedropper, and the help menu).
TEST_F(Design, MenuBarHoldsTheDesignedItemsInOrder) {
    struct Item {
        int depth;
        std::string name;
        std::u16string caption;
    };
    std::vector<Item> got;
    auto walk = [&](auto&& self, const forms::MenuItem& m, int depth) -> void {
        got.push_back({depth, m.name(), m.caption()});
        if (m.name() == "mnuEditOther") return;
        for (const auto& e : m.entries) {
            if (e.item) self(self, *e.item, depth + 1);
            if (e.array) self(self, (*e.array)[0], depth + 1);
        }
    };
    for (const forms::MenuItem* top : f->menuBar) walk(walk, *top, 0);

    const std::vector<Item> designed = {
        {0, "mnuedit", u"編集(&E)"},
        {1, "mnuEditSwap", u"ForeとBackの交換(&S)"},
        {1, "mnuEditFore", u"ForeColorで塗りつぶす(&F)"},
        {1, "mnuEditBack", u"BackColorで塗りつぶす(&B)"},
        {1, "mnuEditOther", u"その他の形式でコピー(&O)"},
        {1, "mnuEditBar", u"-"},
        {1, "mnuEditCls", u"テキストのクリア(&C)"},
        {1, "mnuEditDefault", u"起動時の状態に戻す(&D)"},
        {1, "mnuEditBar2", u"-"},
        {1, "mnuEditEnd", u"終了(&Q)"},
        {0, "mnuVis", u"表示(&V)"},
        {1, "mnuVisPal", u"パレット(&P)"},
        {1, "mnuVisPick", u"スポイト(&E)"},
        {1, "mnuVisHsl", u"色相・彩度(&H)"},
        {0, "mnuFav", u"お気に入り(&A)"},
        {1, "mnuFavAdd", u"お気に入りに追加(&A)"},
        {1, "mnuFavSel", u"お気に入りの選択(&S)"},
        {2, "mnuFavSelList(0)", u"キャンセル(&C)"},
        {1, "mnuFavBar", u"-"},
        {1, "mnuFavDel", u"お気に入りの削除(&D)"},
        {2, "mnuFavDelList(0)", u"キャンセル(&C)"},
        {1, "mnuFavBar2", u"-"},
        {1, "mnuFavExport", u"パレットファイルに書き出す(&E)..."},
        {1, "mnuFavImport", u"パレットファイルから読み込む(&I)..."},
        {0, "mnuHelp", u"ヘルプ(&H)"},
        {1, "mnuHelpAbout", u"バージョン情報(&A)"},
    };
    ASSERT_EQ(got.size(), designed.size());
    for (size_t i = 0; i < designed.size(); ++i) {
        SCOPED_TRACE(designed[i].name);
        EXPECT_EQ(got[i].name, designed[i].name);
        EXPECT_EQ(got[i].depth, designed[i].depth);
        EXPECT_EQ(got[i].caption, designed[i].caption);
    }

    // Within one menu no two items share an access key, so each key reaches one item.
    std::map<std::pair<size_t, char16_t>, std::string> seen;  // (menu's row, key) -> item
    std::vector<size_t> latestAt(3, 0);                       // the last row at each depth
    for (size_t i = 0; i < got.size(); ++i) {
        const size_t menu = got[i].depth == 0 ? got.size() : latestAt[static_cast<size_t>(got[i].depth - 1)];
        latestAt[static_cast<size_t>(got[i].depth)] = i;
        const auto amp = got[i].caption.find(u'&');
        if (amp == std::u16string::npos || amp + 1 >= got[i].caption.size()) continue;
        const auto [it, fresh] = seen.emplace(std::pair{menu, got[i].caption[amp + 1]}, got[i].name);
        EXPECT_TRUE(fresh) << got[i].name << " shares its access key with " << it->second;
    }
}

TEST_F(Design, SystemColourListHoldsItsTwentySixEntries) {
    const std::vector<std::u16string> designed = {
        u"非システムカラー",
        u"スクロールバー",
        u"デスクトップ",
        u"アクティブタイトルバー",
        u"非アクティブタイトルバー",
        u"メニューバー",
        u"ウィンドウの背景",
        u"ウィンドウ枠",
        u"メニューの文字",
        u"ウィンドウの文字",
        u"アクティブタイトルバーの文字",
        u"アクティブウィンドウの境界",
        u"非アクティブウィンドウの境界",
        u"アプリケーションの作業域",
        u"強調表示",
        u"強調表示された文字列",
        u"ボタンの表面",
        u"ボタンの影",
        u"淡色表示された文字列",
        u"ボタンの文字",
        u"非アクティブタイトルバーの文字",
        u"ボタンの強調表示",
        u"ボタンの影（濃）",
        u"ボタンの影（淡）",
        u"ツールヒントの文字",
        u"ツールヒント",
    };
    EXPECT_EQ(f->cmbSys.items(), designed);
}

}  // namespace
