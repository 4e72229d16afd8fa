// The main window as designed: every control at its place in twips, with its captions,
// tooltips, fonts and colours, the menu bar, and the binding of each event to its
// handler.
#include <algorithm>

#include "app/design.h"
#include "app/frmColor.h"
#include "app/texts.h"
#include "color/colortext.h"

namespace {

using namespace design;

// The entries of the system colour list; entry i (1..25) is system colour i - 1.
const char16_t* const kSysEntries[] = {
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

// A channel box takes a number that begins with a digit, or nothing (which its change
// handler turns into "0"): blanks, signs and letters in front, and non-numbers, are
// refused.
bool channelBoxTakes(const std::u16string& t) { return ChannelBoxTakes(t); }

}  // namespace

// The three objects passed in are kept as pointers and must outlive their use here. The order of
// the calls matters: the controls are created before they are bound, so the starting values
// written by createControls reach none of this window's handlers. Putting "0" in a channel box
// there does not run txtCol_Change.
frmColor::frmColor(frmPal& pal, frmDel& del, frmHsl& hsl) : Pal(&pal), Del(&del), Hsl(&hsl) {
    setName("frmColor");
    setCaption(kAppTitle);
    // Sized to the frames: the right-hand ones end at 3360 + 1335 = 4695 and the lowest at 2640 +
    // 615 = 3255, which leaves margins of 30 and 15 twips. A frame that moves or grows needs these
    // numbers changed too.
    clientWidth = 4725;
    clientHeight = 3270;
    menuHeight = 300;
    border = Border::Fixed;
    minButton = true;
    centerOnScreen = true;
    font = kPGothic975;
    createControls();
    wireEvents();
    describeControls();
}

frmColor::~frmColor() = default;

// A parent is created before its children, whose places count from the parent's corner. No handler
// runs yet to derive one view from another, so the starting text, colours and tips written here
// have to agree among themselves and with the strings Form_Load sets.
void frmColor::createControls() {
    fraLook.create(*this, nullptr, "fraLook", {30, 0, 3255, 855});
    fraLook.setCaption(u"見本");

    txtLook.create(*this, &fraLook, "txtLook", {120, 240, 3015, 495});
    txtLook.multiLine = true;
    txtLook.setBackColor(0x00000000);
    // Colours carry blue in the high byte and red in the low one, as PackColor builds them:
    // 0xFFFFC0 is red 192, green 255, blue 255. Form_Load writes the same two colours as text into
    // ForeStr and BackStr, so they change together.
    txtLook.setForeColor(0x00FFFFC0);
    txtLook.setText(StartSampleText());
    txtLook.setToolTip(u"テキストは編集できます");

    fraSel.create(*this, nullptr, "fraSel", {3360, 0, 1335, 855});
    fraSel.setCaption(u"対象");
    optSel[0].create(*this, &fraSel, "optSel(0)", {120, 270, 1095, 180});
    optSel[0].setCaption(u"ForeColor");
    optSel[0].setToolTip(u"文字の色など");
    optSel[1].create(*this, &fraSel, "optSel(1)", {120, 540, 1095, 180});
    optSel[1].setCaption(u"BackColor");
    optSel[1].setToolTip(u"背景色");
    for (auto& o : optSel) o.setFont(kPGothic9);
    // The background starts as the target, so the first channel edit recolours the sample's
    // background and leaves its text colour alone. That fits the channel boxes, which start at 0
    // like the black background above.
    optSel[1].setValue(true);

    fraCol.create(*this, nullptr, "fraCol", {30, 840, 4665, 1815});
    fraCol.setCaption(u"色情報");
    fraCol.setToolTip(u"グラフはマウスで操作できます");

    // Shared by the bars and the number boxes, so that channel k's bar and box stay on one row.
    const int rowTop[3] = {240, 600, 960};
    for (int k = 0; k < 3; ++k) {
        const std::string n = "(" + std::to_string(k) + ")";
        const BarColours& bar = kBars[static_cast<size_t>(k)];
        forms::PictureBox& pic = picCol[static_cast<size_t>(k)];
        pic.create(*this, &fraCol, "picCol" + n, {120, rowTop[k], kBarWidth, 255});
        pic.setForeColor(bar.fore);
        pic.setFillColor(bar.fill);
        pic.setBackColor(bar.back);
        pic.setFont(kPGothic1125);

        forms::Label& lbl = lblCol[static_cast<size_t>(k)];
        // The label covers the whole picture from its origin, so the pointer meets the label and
        // an x on it is also an x on the bar. This is why wireEvents binds the mouse to lblCol and
        // not to picCol. Being transparent, it lets the fill that txtCol_Change draws in the
        // picture show behind the caption.
        lbl.create(*this, &pic, "lblCol" + n, {0, 0, kBarWidth, 255});
        lbl.setCaption(bar.caption);
        lbl.transparent = true;
        lbl.alignment = forms::Label::Align::Center;
        lbl.setForeColor(bar.text);
        lbl.setFont(kPGothic1125);
        lbl.setToolTip(u"00");
    }
    for (int k = 0; k < 3; ++k) {
        forms::TextBox& box = txtCol[static_cast<size_t>(k)];
        box.create(*this, &fraCol, "txtCol(" + std::to_string(k) + ")", {4050, rowTop[k], 495, 270});
        box.setText(u"0");
        // Three characters still allow 256 to 999, which txtCol_Change brings down to 255.
        box.maxLength = 3;
        box.setFont(kPGothic9);
        // The set top bit marks a system colour, with its number in the low byte. As entry i of
        // the list above is colour i - 1, number 5 is the window background and 8 the window text,
        // so the boxes follow the desktop's colours.
        box.setBackColor(static_cast<forms::Colour>(0x80000005));
        box.setForeColor(static_cast<forms::Colour>(0x80000008));
        // Keeps out text that txtCol_Change could not read. "12a" is refused because TextToReal
        // throws on it, and "0." because the change handler drops the leading zero of a
        // two-character text and would be left with the point alone.
        box.accepts = channelBoxTakes;
    }

    cmbSys.create(*this, &fraCol, "cmbSys", {120, 1320, 3855, 315});
    // The list index equals the place in the table, so the order must not change. Index 0 stands
    // for a colour that is no system colour, and the channel handlers select it again after an
    // edit by hand.
    for (const char16_t* e : kSysEntries) cmbSys.addItem(e);

    picLook.create(*this, &fraCol, "picLook", {4050, 1320, 495, 315});
    picLook.setBackColor(0x00000000);
    picLook.setToolTip(u"クリックでシステムカラーを普通の色情報に変更");

    fraCopy.create(*this, nullptr, "fraCopy", {30, 2640, 3795, 615});
    fraCopy.setCaption(u"クリップボード");
    fraCopy.setToolTip(u"クリックでクリップボードに出力");
    // Each label begins 15 twips after the one before: 105 + 1500 + 15 = 1620 and 1620 + 975 + 15
    // = 2610. Label i shows CopyText[i], whose order (RGB, &H or system code, HTML) the tips below
    // must keep; txtCol_Change fills in the captions.
    const int copyLeft[3] = {105, 1620, 2610};
    const int copyWidth[3] = {1500, 975, 705};
    const char16_t* copyTips[3] = {u"RGB()関数", u"システムカラー対応", u"HTML形式"};
    for (int i = 0; i < 3; ++i) {
        forms::Label& lbl = lblCopy[static_cast<size_t>(i)];
        lbl.create(*this, &fraCopy, "lblCopy(" + std::to_string(i) + ")",
                   {copyLeft[i], 240, copyWidth[i], 255});
        lbl.border = true;
        lbl.alignment = forms::Label::Align::Right;
        // With access keys on, the & of a caption such as &H00FFFFC0 would be taken as a marker
        // and not shown.
        lbl.mnemonic = false;
        lbl.setBackColor(0x00000000);
        lbl.setForeColor(0x00FFFFC0);
        lbl.setFont(kGothic9);
        lbl.setToolTip(copyTips[i]);
        lbl.keyboardPress = true;
    }
    cmdPaste.create(*this, &fraCopy, "cmdPaste", {3360, 240, 345, 255});
    cmdPaste.setCaption(u"<<");
    cmdPaste.setFont(kPGothic9);
    cmdPaste.setToolTip(u"クリップボードから入力");

    cmdEnd.create(*this, nullptr, "cmdEnd", {3900, 2745, 795, 495});
    cmdEnd.setCaption(u"終了(&Q)");

    // The menu bar.
    auto item = [](forms::MenuItem& m, const char* name, const char16_t* caption) {
        m.setName(name);
        m.setCaption(caption);
    };
    item(mnuedit, "mnuedit", u"編集(&E)");
    item(mnuEditSwap, "mnuEditSwap", u"ForeとBackの交換(&S)");
    item(mnuEditFore, "mnuEditFore", u"ForeColorで塗りつぶす(&F)");
    item(mnuEditBack, "mnuEditBack", u"BackColorで塗りつぶす(&B)");
    item(mnuEditBar, "mnuEditBar", u"-");
    item(mnuEditCls, "mnuEditCls", u"テキストのクリア(&C)");
    item(mnuEditDefault, "mnuEditDefault", u"起動時の状態に戻す(&D)");
    item(mnuEditBar2, "mnuEditBar2", u"-");
    item(mnuEditEnd, "mnuEditEnd", u"終了(&Q)");
    item(mnuVis, "mnuVis", u"表示(&V)");
    item(mnuVisPal, "mnuVisPal", u"パレット(&P)");
    item(mnuEditOther, "mnuEditOther", u"その他の形式でコピー(&O)");
    // The C literal's byte order is the HTML form's, the reverse of the &H form's.
    mnuEditOther.setToolTip(
        u"現在の色を CSS やソースコードの形式でコピー (0xRRGGBB は赤・緑・青の順で、&H00BBGGRR とは逆)");
    for (size_t i = 0; i < mnuEditOtherList.size(); ++i) {
        mnuEditOtherList[i].setName("mnuEditOtherList(" + std::to_string(i) + ")");
        mnuEditOtherList[i].setCaption(OtherForm(static_cast<int>(i)));
        mnuEditOther.add(mnuEditOtherList[i]);
    }
    // Index 4 has to remain the place of the 0x form in OtherForm's order. For red 255, green 128,
    // blue 0 that form reads 0xFF8000, while HexForm gives &H000080FF.
    mnuEditOtherList[4].setToolTip(
        u"0xRRGGBB: 上位のバイトから赤・緑・青 (#RRGGBB と同じ順。&H00BBGGRR は青が上位)");
    item(mnuVisPick, "mnuVisPick", u"スポイト(&E)");
    item(mnuVisHsl, "mnuVisHsl", u"色相・彩度(&H)");
    mnuVisHsl.setToolTip(u"HSL と HSV で色を設定し、見本のコントラスト比を確かめます");
    item(mnuFav, "mnuFav", u"お気に入り(&A)");
    item(mnuFavAdd, "mnuFavAdd", u"お気に入りに追加(&A)");
    item(mnuFavSel, "mnuFavSel", u"お気に入りの選択(&S)");
    item(mnuFavBar, "mnuFavBar", u"-");
    item(mnuFavDel, "mnuFavDel", u"お気に入りの削除(&D)");
    item(mnuFavBar2, "mnuFavBar2", u"-");
    item(mnuFavExport, "mnuFavExport", u"パレットファイルに書き出す(&E)...");
    item(mnuFavImport, "mnuFavImport", u"パレットファイルから読み込む(&I)...");
    mnuFavSelList.setName("mnuFavSelList");
    mnuFavSelList[0].setName("mnuFavSelList(0)");
    mnuFavSelList[0].setCaption(u"キャンセル(&C)");
    mnuFavDelList.setName("mnuFavDelList");
    mnuFavDelList[0].setName("mnuFavDelList(0)");
    mnuFavDelList[0].setCaption(u"キャンセル(&C)");

    // Entries appear in the order they are added, which differs from the order they are named in
    // above: mnuEditOther, set up after the view menu, belongs before the first separator.
    for (forms::MenuItem* m : {&mnuEditSwap, &mnuEditFore, &mnuEditBack, &mnuEditOther, &mnuEditBar,
                               &mnuEditCls, &mnuEditDefault, &mnuEditBar2, &mnuEditEnd})
        mnuedit.add(*m);
    mnuVis.add(mnuVisPal);
    mnuVis.add(mnuVisPick);
    mnuVis.add(mnuVisHsl);
    mnuFavSel.add(mnuFavSelList);
    mnuFavDel.add(mnuFavDelList);
    for (forms::MenuItem* m : {&mnuFavAdd, &mnuFavSel, &mnuFavBar, &mnuFavDel}) mnuFav.add(*m);
    for (forms::MenuItem* m : {&mnuFavBar2, &mnuFavExport, &mnuFavImport}) mnuFav.add(*m);
    item(mnuHelp, "mnuHelp", u"ヘルプ(&H)");
    item(mnuHelpAbout, "mnuHelpAbout", u"バージョン情報(&A)");
    mnuHelp.add(mnuHelpAbout);
    menuBar = {&mnuedit, &mnuVis, &mnuFav, &mnuHelp};
}

// Every handler captures this, so the window must stay at one address while its controls can raise
// events. Indexes are captured by value because the loop variables are gone by the time an event
// arrives.
void frmColor::wireEvents() {
    onLoad = [this] { Form_Load(); };
    onQueryUnload = [this](int16_t& cancel, int16_t reason) { Form_QueryUnload(cancel, reason); };
    onResize = [this] {
        Form_Resize();
        HslResize();
    };

    for (int k = 0; k < 3; ++k) {
        auto& box = txtCol[static_cast<size_t>(k)];
        box.onChange = [this, k] { txtCol_Change(k); };
        // The character goes by reference so that the handler can alter it; txtCol_KeyPress sets
        // it to 0 to drop a key.
        box.onKeyPress = [this, k](int16_t& c) { txtCol_KeyPress(k, c); };
        box.onMouseDown = [this, k](int16_t b, int16_t s, float x, float y) {
            txtCol_MouseDown(k, b, s, x, y);
        };
        box.onMouseUp = [this, k](int16_t b, int16_t s, float x, float y) { txtCol_MouseUp(k, b, s, x, y); };
        auto& bar = lblCol[static_cast<size_t>(k)];
        bar.onMouseDown = [this, k](int16_t b, int16_t s, float x, float y) {
            lblCol_MouseDown(k, b, s, x, y);
        };
        bar.onMouseMove = [this, k](int16_t b, int16_t s, float x, float y) {
            lblCol_MouseMove(k, b, s, x, y);
        };
        auto& copy = lblCopy[static_cast<size_t>(k)];
        const auto i = static_cast<int16_t>(k);
        copy.onMouseDown = [this, i](int16_t b, int16_t s, float x, float y) {
            lblCopy_MouseDown(i, b, s, x, y);
        };
        copy.onMouseUp = [this, i](int16_t b, int16_t s, float x, float y) {
            lblCopy_MouseUp(i, b, s, x, y);
        };
        copy.onDragStart = [this, i] { return lblCopy_DragStart(i); };
        box.onKeyDown = [this, k](int16_t& code, int16_t s) { txtCol_KeyDown(k, code, s); };
    }
    for (int16_t i = 0; i < 2; ++i) optSel[static_cast<size_t>(i)].onClick = [this, i] { optSel_Click(i); };

    cmbSys.onClick = [this] { cmbSys_Click(); };
    picLook.onClick = [this] { picLook_Click(); };
    picLook.onDragStart = [this] { return picLook_DragStart(); };
    onDragDrop = [this](const forms::DragData& d) { Form_DragDrop(d); };
    cmdPaste.onClick = [this] { cmdPaste_Click(); };
    cmdEnd.onClick = [this] { cmdEnd_Click(); };

    mnuEditSwap.onClick = [this] { mnuEditSwap_Click(); };
    mnuEditFore.onClick = [this] { mnuEditFore_Click(); };
    mnuEditBack.onClick = [this] { mnuEditBack_Click(); };
    mnuEditCls.onClick = [this] { mnuEditCls_Click(); };
    mnuEditDefault.onClick = [this] { mnuEditDefault_Click(); };
    mnuEditEnd.onClick = [this] { mnuEditEnd_Click(); };
    mnuVisPal.onClick = [this] { mnuVisPal_Click(); };
    mnuEditOther.onPopup = [this] { mnuEditOther_Popup(); };
    for (size_t i = 0; i < mnuEditOtherList.size(); ++i)
        mnuEditOtherList[i].onClick = [this, i] { mnuEditOtherList_Click(static_cast<int>(i)); };
    mnuVis.onPopup = [this] { mnuVis_Popup(); };
    mnuVisPick.onClick = [this] { mnuVisPick_Click(); };
    mnuVisHsl.onClick = [this] { mnuVisHsl_Click(); };
    mnuFavAdd.onClick = [this] { mnuFavAdd_Click(); };
    // One handler serves the whole list and learns the entry from its index, where 0 is the cancel
    // entry set up in createControls.
    mnuFavSelList.onClick = [this](int16_t i) { mnuFavSelList_Click(i); };
    mnuFavDelList.onClick = [this](int16_t i) { mnuFavDelList_Click(i); };
    mnuFavExport.onClick = [this] { mnuFavExport_Click(); };
    mnuFavImport.onClick = [this] { mnuFavImport_Click(); };
    mnuHelpAbout.onClick = [this] { mnuHelpAbout_Click(); };
}
