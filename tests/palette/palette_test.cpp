// The palette window on the headless program: its design, the field it renders, picking
// from it, the bar, the refresh rule that couples it to the main window, and its life
// from start-up to shut-down.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "color/colortext.h"
#include "forms/gdi_testing.h"
#include "support/app_fixture.h"
#include "support/counting_view.h"

namespace {

using Pointer = forms::PictureBox::Pointer;

forms::Colour rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

class PaletteTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        pal().picPal.attachView(&field);
        pal().picBar.attachView(&bar);
    }

    void open() {
        if (!f->mnuVisPal.checked()) f->mnuVisPal.userClick();
    }
    void setBox(int k, std::u16string t) { f->txtCol[static_cast<size_t>(k)].setText(std::move(t)); }
    forms::Colour fieldAt(int x, int y) { return pal().picPal.image().pixel(x, y); }
    std::u16string info() { return pal().lblInfo.caption(); }
    void resetCounts() { field.repaints = bar.repaints = 0; }

    // Pixel columns of the bar drawn in its fore colour, from the left; every row must
    // agree and the rest must be the back colour.
    int barColumns() {
        const forms::Surface& img = pal().picBar.image();
        const forms::Colour fore = pal().picBar.foreColor(), back = pal().picBar.backColor();
        int n = 0;
        while (n < img.width() && img.pixel(n, 0) == fore) ++n;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != (x < n ? fore : back)) {
                    ADD_FAILURE() << "bar pixel (" << x << "," << y << ") is neither bar nor rest";
                    return -1;
                }
        return n;
    }

    CountingView field, bar;
    std::vector<bool> visibleAtRender;
};

// ---- the window as designed ----

TEST_F(PaletteTest, WindowAndControlsAsDesigned) {
    frmPal& p = pal();
    EXPECT_EQ(p.caption(), u"パレット");
    EXPECT_EQ(p.border, forms::Form::Border::FixedDialog);
    EXPECT_FALSE(p.showInTaskbar);
    EXPECT_FALSE(p.minButton);
    EXPECT_EQ(p.clientWidth, 2130);
    EXPECT_EQ(p.clientHeight, 3555);
    EXPECT_EQ(p.font, (forms::Font{u"ＭＳ Ｐゴシック", 9.75, 128}));

    struct Row {
        forms::Control* c;
        const char* name;
        forms::Rect rect;
        std::u16string caption;
        forms::Font font;
    };
    const forms::Font pg975{u"ＭＳ Ｐゴシック", 9.75, 128};
    const Row rows[] = {
        {&p.lblInfo, "lblInfo", {105, 90, 1995, 195}, u"RGB(Red,Green,Blue)", {u"ＭＳ ゴシック", 9.75, 128}},
        {&p.picPal, "picPal", {113, 360, 1905, 1905}, u"", pg975},
        {&p.picBar, "picBar", {98, 2400, 1950, 255}, u"", pg975},
        {&p.lblBar, "lblBar", {0, 0, 1950, 255}, u"Red", {u"ＭＳ Ｐゴシック", 11.25, 128}},
        {&p.optChk[0], "optChk(0)", {98, 2790, 1335, 195}, u"緑×青＋赤", pg975},
        {&p.optChk[1], "optChk(1)", {98, 3030, 1335, 195}, u"青×赤＋緑", pg975},
        {&p.optChk[2], "optChk(2)", {98, 3270, 1335, 195}, u"赤×緑＋青", pg975},
        {&p.chkRefresh, "chkRefresh", {1440, 2775, 615, 270}, u"同期", pg975},
        {&p.cmdHide, "cmdHide", {1440, 3090, 615, 375}, u"Hide", {u"ＭＳ Ｐゴシック", 9, 128}},
    };
    ASSERT_EQ(p.controls().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(p.controls()[i], r.c) << "tab order";
        EXPECT_EQ(r.c->name(), r.name);
        EXPECT_EQ(r.c->rect(), r.rect);
        EXPECT_EQ(r.c->font(), r.font);
        std::u16string caption;
        if (auto* l = dynamic_cast<forms::Label*>(r.c)) caption = l->caption();
        if (auto* o = dynamic_cast<forms::OptionButton*>(r.c)) caption = o->caption();
        if (auto* k = dynamic_cast<forms::CheckBox*>(r.c)) caption = k->caption();
        if (auto* b = dynamic_cast<forms::CommandButton*>(r.c)) caption = b->caption();
        EXPECT_EQ(caption, r.caption);
    }

    EXPECT_EQ(p.picPal.scale, forms::PictureBox::Scale::Pixels);
    EXPECT_EQ(p.picPal.backColor(), static_cast<forms::Colour>(0x80000005));
    EXPECT_EQ(p.picPal.foreColor(), static_cast<forms::Colour>(0x80000008));
    EXPECT_EQ(p.picBar.scale, forms::PictureBox::Scale::Twips);
    EXPECT_EQ(p.picBar.backColor(), 0x00C0C0FF);
    EXPECT_EQ(p.picBar.foreColor(), 0x008080FF);
    EXPECT_EQ(p.lblBar.container(), &p.picBar);
    EXPECT_TRUE(p.lblBar.transparent);
    EXPECT_EQ(p.lblBar.alignment, forms::Label::Align::Center);
    EXPECT_EQ(p.lblBar.foreColor(), 0x00000080);
    EXPECT_EQ(p.chkRefresh.toolTip(), u"本体との同期 ON/OFF");
    EXPECT_EQ(p.cmdHide.toolTip(), u"パレットを非表示にします");
    EXPECT_TRUE(p.cmdHide.isCancel);
    EXPECT_TRUE(p.optChk[0].value());
    EXPECT_FALSE(p.optChk[1].value() || p.optChk[2].value());
    EXPECT_EQ(p.chkRefresh.value(), 0);
}

TEST_F(PaletteTest, ExistsHiddenAndUnrenderedFromStartUp) {
    EXPECT_TRUE(pal().loaded());
    EXPECT_FALSE(pal().isVisible());
    EXPECT_FALSE(f->mnuVisPal.checked());
    EXPECT_EQ(pal().Kosa, 0);
    // Until the first refresh the field shows its back colour, the window background.
    EXPECT_EQ(fieldAt(0, 0), plat.sysColours[5]);
    EXPECT_EQ(fieldAt(126, 126), plat.sysColours[5]);
}

// ---- the field ----

TEST_F(PaletteTest, FieldColoursForEachFixedChannel) {
    struct Point {
        int x, y;
        forms::Colour expected;
    };
    struct Row {
        int option, kosa;
        std::vector<Point> points;
    };
    const Row rows[] = {
        // Option 1: x is blue, y is red, green fixed.
        {1,
         7,
         {{0, 0, rgb(0, 7, 0)},
          {126, 0, rgb(0, 7, 252)},
          {0, 126, rgb(252, 7, 0)},
          {126, 126, rgb(252, 7, 252)},
          {63, 40, rgb(80, 7, 126)}}},
        // Option 2: x is red, y is green, blue fixed.
        {2,
         255,
         {{0, 0, rgb(0, 0, 255)},
          {126, 0, rgb(252, 0, 255)},
          {0, 126, rgb(0, 252, 255)},
          {126, 126, rgb(252, 252, 255)},
          {63, 40, rgb(126, 80, 255)}}},
        // Option 0: x is green, y is blue, red fixed.
        {0,
         100,
         {{0, 0, rgb(100, 0, 0)},
          {126, 0, rgb(100, 252, 0)},
          {0, 126, rgb(100, 0, 252)},
          {126, 126, rgb(100, 252, 252)},
          {63, 40, rgb(100, 126, 80)}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("option " + std::to_string(row.option));
        setBox(row.option, DecText(int64_t{row.kosa}));
        pal().optChk[static_cast<size_t>(row.option)].userClick();
        EXPECT_EQ(pal().Kosa, row.kosa);
        for (const Point& pt : row.points)
            EXPECT_EQ(fieldAt(pt.x, pt.y), pt.expected) << "at (" << pt.x << "," << pt.y << ")";
        // The image is exactly the field: nothing lies beyond column or row 126.
        EXPECT_EQ(forms::GetPixel(pal().picPal.hDC(), 127, 0), -1);
    }
}

// ---- picking ----

TEST_F(PaletteTest, PressDragAndReleaseOnTheField) {
    setBox(0, u"100");
    open();
    enum Act { Down, Move, Up };
    struct Step {
        Act act;
        int16_t button;
        float x, y;
        Pointer pointer;
        const char16_t* boxes;  // "r,g,b" after the step
        const char16_t* info;
    };
    const Step steps[] = {
        {Down, 1, 0, 0, Pointer::Crosshair, u"100,0,0", u"RGB(100,0,0)"},
        // Halves go to the even pixel: 10.5 -> 10, 3.5 -> 4.
        {Move, 1, 10.5f, 3.5f, Pointer::Crosshair, u"100,20,8", u"RGB(100,20,8)"},
        {Move, 1, 126, 126, Pointer::Crosshair, u"100,252,252", u"RGB(100,252,252)"},
        // Column 127 is inside the bounds but outside the image: crosshair, no pick.
        {Move, 1, 127, 5, Pointer::Crosshair, u"100,252,252", u"RGB(100,252,252)"},
        {Move, 1, 128, 5, Pointer::Default, u"100,252,252", u"RGB(100,252,252)"},
        {Move, 1, -1, 5, Pointer::Default, u"100,252,252", u"RGB(100,252,252)"},
        {Move, 1, 5, 400, Pointer::Default, u"100,252,252", u"RGB(100,252,252)"},
        {Move, 2, 1, 1, Pointer::Crosshair, u"100,2,2", u"RGB(100,2,2)"},
        {Up, 2, 1, 1, Pointer::Default, u"100,2,2", u"RGB(Red,Green,Blue)"},
        // Moving without a button changes nothing, the pointer included.
        {Move, 0, 60, 60, Pointer::Default, u"100,2,2", u"RGB(Red,Green,Blue)"},
        // Picking the colour the editor holds still shows it.
        {Down, 1, 1, 1, Pointer::Crosshair, u"100,2,2", u"RGB(100,2,2)"},
        {Up, 1, 1, 1, Pointer::Default, u"100,2,2", u"RGB(Red,Green,Blue)"},
        // A press whose pick is dropped, then its release.
        {Down, 1, 127, 127, Pointer::Crosshair, u"100,2,2", u"RGB(Red,Green,Blue)"},
        {Up, 1, 127, 127, Pointer::Default, u"100,2,2", u"RGB(Red,Green,Blue)"},
    };
    auto& pic = pal().picPal;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        if (s.act == Down) pic.userMouseDown(s.button, 0, s.x, s.y);
        if (s.act == Move) pic.userMouseMove(s.button, 0, s.x, s.y);
        if (s.act == Up) pic.userMouseUp(s.button, 0, s.x, s.y);
        EXPECT_EQ(pic.pointer(), s.pointer);
        EXPECT_EQ(text(0) + u"," + text(1) + u"," + text(2), s.boxes);
        EXPECT_EQ(info(), s.info);
    }
    EXPECT_EQ(plat.beeps, 0);
}

// Records, in order, list selections and channel-box writes.
struct OrderLog : forms::View {
    std::vector<std::string>* log;
    std::string what;
    forms::Prop prop;
    OrderLog(std::vector<std::string>* l, std::string w, forms::Prop p)
        : log(l), what(std::move(w)), prop(p) {}
    void changed(forms::Prop p) override {
        if (p == prop) log->push_back(what);
    }
};

TEST_F(PaletteTest, PressInSystemColourModeLeavesItBeforePicking) {
    f->cmbSys.userSelect(16);  // button face, 0xC0C0C0 on the headless desktop
    ASSERT_TRUE(f->SysMode);
    open();
    ASSERT_EQ(pal().Kosa, 192);

    std::vector<std::string> log;
    OrderLog list(&log, "list", forms::Prop::ListIndex), green(&log, "green", forms::Prop::Text);
    f->cmbSys.attachView(&list);
    f->txtCol[1].attachView(&green);
    pal().picPal.userMouseDown(1, 0, 10, 20);
    f->cmbSys.attachView(nullptr);
    f->txtCol[1].attachView(nullptr);

    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "list");
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_FALSE(f->SysMode);
    EXPECT_EQ(info(), u"RGB(192,20,40)");
    EXPECT_EQ(copy(1), u"&H002814C0");
}

// ---- the refresh rule ----

TEST_F(PaletteTest, ColToPalRendersByModeMenuAndSync) {
    struct Row {
        int sync;
        bool checked;
        int16_t mode;
        bool renders;
    };
    const Row rows[] = {
        {0, false, 0, false}, {0, false, 1, false}, {0, false, 2, true}, {1, false, 0, false},
        {1, false, 1, false}, {1, false, 2, true},  {0, true, 0, true},  {0, true, 1, false},
        {0, true, 2, true},   {1, true, 0, false},  {1, true, 1, true},  {1, true, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "sync " << row.sync << ", menu " << row.checked << ", mode " << row.mode);
        if (row.checked != f->mnuVisPal.checked()) f->mnuVisPal.userClick();
        pal().chkRefresh.setValue(row.sync);
        setBox(0, u"40");
        pal().Kosa = 0;
        resetCounts();
        f->ColToPal(row.mode);
        EXPECT_EQ(field.repaints, row.renders ? 1 : 0);
        EXPECT_EQ(bar.repaints, row.renders ? 1 : 0);
        EXPECT_EQ(pal().Kosa, row.renders ? 40 : 0);
        if (row.renders) {
            EXPECT_EQ(barColumns(), 20);  // 40 -> 300 twips
            EXPECT_EQ(fieldAt(0, 0), rgb(40, 0, 0));
        }
    }
}

TEST_F(PaletteTest, SyncDecidesWhetherTypingReachesTheOpenPalette) {
    setBox(0, u"10");
    open();
    resetCounts();
    f->txtCol[0].setSelStart(2);
    type(0, u"0");  // 100, sync off
    EXPECT_EQ(field.repaints, 0);
    EXPECT_EQ(pal().Kosa, 10);
    EXPECT_EQ(fieldAt(0, 0), rgb(10, 0, 0));

    pal().chkRefresh.userClick();  // on: brought up to the box at once
    EXPECT_EQ(field.repaints, 1);
    EXPECT_EQ(pal().Kosa, 100);
    EXPECT_EQ(barColumns(), 50);
    EXPECT_EQ(fieldAt(0, 0), rgb(100, 0, 0));

    type(0, u"\b");  // 10, sync on
    EXPECT_EQ(field.repaints, 2);
    EXPECT_EQ(pal().Kosa, 10);
    type(1, u"5");  // not the fixed channel
    EXPECT_EQ(field.repaints, 2);

    pal().chkRefresh.userClick();  // off: nothing more
    EXPECT_EQ(field.repaints, 2);
    EXPECT_EQ(pal().chkRefresh.value(), 0);
}

// Green or blue fixed: a change of that channel's box reaches the palette under sync
// on, and a change of the others does not.
TEST_F(PaletteTest, AFixedGreenOrBlueFollowsItsBox) {
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        open();
        pal().optChk[static_cast<size_t>(k)].userClick();
        if (pal().chkRefresh.value() == 0) pal().chkRefresh.userClick();
        resetCounts();
        setBox(k, u"90");
        EXPECT_EQ(field.repaints, 1);
        EXPECT_EQ(pal().Kosa, 90);
        EXPECT_EQ(barColumns(), 45);
        EXPECT_EQ(fieldAt(0, 0), k == 1 ? rgb(0, 90, 0) : rgb(0, 0, 90));
        setBox(k == 1 ? 2 : 1, u"7");
        setBox(0, u"8");
        EXPECT_EQ(field.repaints, 1);
        EXPECT_EQ(pal().Kosa, 90);
    }
}

// A whole-colour change renders once: through the fixed channel's box under sync on
// (its own refresh in mode 0 then returns at once), through mode 0 under sync off.
// Returning the list to entry 0 changes no colour and, under sync off, renders nothing.
TEST_F(PaletteTest, WholeColourChangesRenderOnce) {
    open();
    for (int sync : {1, 0}) {
        SCOPED_TRACE(sync);
        if (pal().chkRefresh.value() != sync) pal().chkRefresh.userClick();
        resetCounts();
        plat.clipText = sync ? u"#102030" : u"#405060";
        f->cmdPaste.userClick();
        EXPECT_EQ(field.repaints, 1);
        EXPECT_EQ(pal().Kosa, sync ? 16 : 64);
        f->cmbSys.setListIndex(5);
        resetCounts();
        f->cmbSys.setListIndex(0);
        EXPECT_EQ(field.repaints, sync);
    }
}

// ---- the bar ----

TEST_F(PaletteTest, BarWidthFollowsKosa) {
    struct Row {
        const char16_t* value;
        int columns;  // (v * 15) \ 2 twips: 0, 7, 15, 960, 1912
    };
    const Row rows[] = {{u"0", 0}, {u"1", 1}, {u"2", 1}, {u"3", 1}, {u"128", 64}, {u"255", 127}};
    for (const Row& row : rows) {
        SCOPED_TRACE(TextToLong(row.value));
        setBox(0, row.value);
        f->ColToPal(2);
        EXPECT_EQ(pal().Kosa, TextToLong(row.value));
        EXPECT_EQ(barColumns(), row.columns);
    }
}

TEST_F(PaletteTest, PressAndDragOnTheBar) {
    f->cmbSys.userSelect(3);
    setBox(0, u"100");
    open();
    auto& lbl = pal().lblBar;

    // A press at the very left: nothing drawn, Kosa 0, the box "0", system mode ended.
    resetCounts();
    lbl.userMouseDown(1, 0, 0, 100);
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_EQ(pal().Kosa, 0);
    EXPECT_EQ(text(0), u"0");
    EXPECT_EQ(barColumns(), 0);
    EXPECT_EQ(field.repaints, 1);
    EXPECT_EQ(fieldAt(0, 0), rgb(0, 0, 0));

    enum Act { Down, Move };
    struct Step {
        int sync;
        Act act;
        int16_t button;
        float x;
        int32_t kosa;
        int columns;
        int renders;
    };
    const Step steps[] = {
        // Sync off: the bar follows the mouse, the field renders once.
        {0, Move, 1, 15, 2, 1, 1},
        {0, Move, 1, 7.25f, 0, 1, 1},   // 2x = 14.5 rounds to 14, so 0; the bar shows its pixel
        {0, Move, 1, 22.25f, 2, 1, 1},  // 44.5 -> 44 -> 2
        {0, Move, 1, 1905, 254, 127, 1},
        {0, Move, 1, 1920, 255, 128, 1},
        {0, Move, 1, 2600, 255, 130, 1},  // cut at the bar's edge
        {0, Move, 1, -300, 0, 0, 1},
        {0, Move, 0, 900, 0, 0, 0},  // no button: nothing
        // Sync on: a move that changes the box redraws the bar from Kosa and renders twice.
        {1, Move, 1, 2600, 255, 127, 2},
        {1, Move, 1, 3000, 255, 130, 1},  // same box text: once, bar to the mouse
        {1, Move, 1, 900, 120, 60, 2},
        {1, Move, 1, -50, 0, 0, 2},
        {1, Down, 1, 450, 60, 30, 2},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        pal().chkRefresh.setValue(s.sync);
        resetCounts();
        if (s.act == Down) lbl.userMouseDown(s.button, 0, s.x, 100);
        if (s.act == Move) lbl.userMouseMove(s.button, 0, s.x, 100);
        EXPECT_EQ(pal().Kosa, s.kosa);
        EXPECT_EQ(text(0), DecText(int64_t{s.kosa}));
        EXPECT_EQ(barColumns(), s.columns);
        EXPECT_EQ(field.repaints, s.renders);
        if (s.renders > 0) {
            EXPECT_EQ(bar.repaints, s.renders);
            EXPECT_EQ(fieldAt(0, 0), rgb(s.kosa, 0, 0));
        }
    }
    EXPECT_EQ(plat.beeps, 0);
}

// ---- the field and the bar from the keyboard ----

constexpr int16_t kEnter = 13, kSpace = 32, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37,
                  kUp = 38, kRight = 39, kDown = 40;

TEST_F(PaletteTest, FieldKeysMoveItsPointAndEnterOrSpacePicksItAsAPressWould) {
    f->cmbSys.userSelect(3);
    open();
    pal().optChk[2].userClick();  // red across, green down
    auto& pic = pal().picPal;
    pic.setFocus();
    using P = forms::PictureBox::Point;
    EXPECT_EQ(pic.marker(), (P{63, 63}));
    const struct {
        int16_t key, shift;
        P after;
    } moves[] = {
        {kLeft, 0, {62, 63}}, {kUp, 0, {62, 62}}, {kRight, 1, {72, 62}}, {kDown, 1, {72, 72}},
        {kLeft, 1, {62, 72}}, {kUp, 1, {62, 62}}, {kRight, 0, {63, 62}}, {kDown, 0, {63, 63}},
    };
    for (const auto& m : moves) {
        EXPECT_TRUE(pic.userKeyDown(m.key, m.shift)) << m.key;
        EXPECT_EQ(pic.marker(), m.after) << m.key << " shift " << m.shift;
    }
    // Held at the field's edges.
    for (int i = 0; i < 20; ++i) {
        pic.userKeyDown(kLeft, 1);
        pic.userKeyDown(kDown, 1);
    }
    EXPECT_EQ(pic.marker(), (P{0, 126}));
    // Moving picks nothing; Enter picks the point as a press and release there.
    EXPECT_EQ(f->cmbSys.listIndex(), 3);
    EXPECT_TRUE(pic.userKeyDown(kEnter, 0));
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
    EXPECT_EQ(text(0), u"0");
    EXPECT_EQ(text(1), u"252");
    EXPECT_EQ(info(), u"RGB(Red,Green,Blue)");
    EXPECT_EQ(pic.pointer(), Pointer::Default);
    for (int i = 0; i < 5; ++i) pic.userKeyDown(kRight, 0);
    EXPECT_TRUE(pic.userKeyDown(kSpace, 0));
    EXPECT_EQ(text(0), u"10");
    // The same as the mouse's press at that point.
    const std::u16string byKey[3] = {text(0), text(1), text(2)};
    f->GetPic(0);
    pic.userMouseDown(1, 0, 5, 126);
    pic.userMouseUp(1, 0, 5, 126);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(text(k), byKey[k]);
    // Other keys and Ctrl or Alt with the arrows are not the field's.
    EXPECT_FALSE(pic.userKeyDown(kHome, 0));
    EXPECT_FALSE(pic.userKeyDown(kLeft, 2));
    EXPECT_EQ(plat.beeps, 0);
}

TEST_F(PaletteTest, BarKeysSetTheFixedValueAsAPressOnThePixelTheyReach) {
    open();
    auto& picBar = pal().picBar;
    picBar.setFocus();
    const struct {
        const char16_t* start;  // the fixed channel's box
        int16_t key;
        int32_t kosa;  // after the key; the start's value when the key changes nothing
    } rows[] = {
        {u"100", kRight, 102},  {u"100", kLeft, 98},     {u"101", kRight, 102}, {u"101", kLeft, 100},
        {u"100", kPageUp, 132}, {u"100", kPageDown, 68}, {u"10", kPageDown, 0}, {u"240", kPageUp, 255},
        {u"254", kRight, 255},  {u"255", kLeft, 254},    {u"77", kHome, 0},     {u"77", kEnd, 255},
        {u"0", kLeft, 0},       {u"0", kHome, 0},        {u"255", kRight, 255}, {u"255", kEnd, 255},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "from "
                     << std::string(row.start, row.start + std::char_traits<char16_t>::length(row.start))
                     << " key " << row.key);
        for (int sync = 0; sync < 2; ++sync) {
            pal().chkRefresh.setValue(sync);
            f->cmbSys.userSelect(3);
            setBox(0, row.start);
            f->ColToPal(2);
            const int32_t before = pal().Kosa;
            resetCounts();
            EXPECT_TRUE(picBar.userKeyDown(row.key, 0));
            EXPECT_EQ(pal().Kosa, row.kosa);
            EXPECT_EQ(text(0), DecText(int64_t{row.kosa}));
            if (row.kosa == before) {
                // Nothing to move to: no press, the list stays in system-colour mode.
                EXPECT_EQ(field.repaints, 0);
                EXPECT_EQ(f->cmbSys.listIndex(), 3);
                continue;
            }
            // What the press on that pixel leaves: the list at entry 0, the bar and the
            // field as the mouse would have drawn them.
            EXPECT_EQ(f->cmbSys.listIndex(), 0);
            const int columns = barColumns();
            const forms::Colour corner = fieldAt(0, 0);
            setBox(0, row.start);
            f->ColToPal(2);
            const int pixel = row.kosa == 255 ? 128 : row.kosa / 2;
            pal().lblBar.userMouseDown(1, 0, static_cast<float>(15 * pixel), 100);
            EXPECT_EQ(pal().Kosa, row.kosa);
            EXPECT_EQ(barColumns(), columns);
            EXPECT_EQ(fieldAt(0, 0), corner);
        }
    }
    EXPECT_FALSE(picBar.userKeyDown(kUp, 0));
    EXPECT_FALSE(picBar.userKeyDown(kRight, 1));
}

TEST_F(PaletteTest, ChoosingTheFixedChannel) {
    struct Row {
        int option;
        const char16_t* box;
        const char16_t* caption;
        forms::Colour text, fore, back;
        int columns;
        forms::Colour corner;  // the field at (126, 0)
    };
    const Row rows[] = {
        {1, u"128", u"Green", 0x00008000, 0x0000FF00, 0x00C0FFC0, 64, rgb(0, 128, 252)},
        {2, u"0", u"Blue", 0x00800000, 0x00FF8080, 0x00FFC0C0, 0, rgb(252, 0, 0)},
        {0, u"255", u"Red", 0x00000080, 0x008080FF, 0x00C0C0FF, 127, rgb(255, 252, 0)},
    };
    // Whatever the menu and the toggle say: the palette is closed here.
    for (const Row& row : rows) {
        SCOPED_TRACE("option " + std::to_string(row.option));
        setBox(row.option, row.box);
        resetCounts();
        pal().optChk[static_cast<size_t>(row.option)].userClick();
        EXPECT_EQ(pal().lblBar.caption(), row.caption);
        EXPECT_EQ(pal().lblBar.foreColor(), row.text);
        EXPECT_EQ(pal().picBar.foreColor(), row.fore);
        EXPECT_EQ(pal().picBar.backColor(), row.back);
        EXPECT_EQ(pal().Kosa, TextToLong(row.box));
        EXPECT_EQ(barColumns(), row.columns);
        EXPECT_EQ(field.repaints, 1);
        EXPECT_EQ(bar.repaints, 0);  // shown with the bar's next ordinary repaint
        EXPECT_EQ(fieldAt(126, 0), row.corner);
    }
}

// ---- opening, closing, following the main window ----

TEST_F(PaletteTest, OpeningRendersBeforeShowingBesideTheMainWindow) {
    f->viewPlaced({900 * 15, 100 * 15, 4845, 3975});  // near the screen's right edge
    setBox(0, u"77");
    field.onRepaint = [this] { visibleAtRender.push_back(pal().isVisible()); };
    f->mnuVisPal.userClick();
    EXPECT_TRUE(f->mnuVisPal.checked());
    EXPECT_TRUE(pal().isVisible());
    EXPECT_EQ(visibleAtRender, std::vector<bool>{false});
    EXPECT_EQ(pal().Kosa, 77);
    EXPECT_EQ(fieldAt(0, 0), rgb(77, 0, 0));
    // Against the right edge, tops aligned, even partly off the screen.
    EXPECT_EQ(pal().left(), 900 * 15 + 4845);
    EXPECT_EQ(pal().top(), 100 * 15);

    f->mnuVisPal.userClick();
    EXPECT_FALSE(f->mnuVisPal.checked());
    EXPECT_FALSE(pal().isVisible());
    EXPECT_TRUE(pal().loaded());
}

TEST_F(PaletteTest, CloseBoxHideAndEscOnlyHide) {
    struct Way {
        const char* name;
        void (*act)(frmPal&);
    };
    const Way ways[] = {
        {"close box", [](frmPal& p) { p.userClose(); }},
        {"Hide", [](frmPal& p) { p.cmdHide.userClick(); }},
        {"Esc", [](frmPal& p) { p.userEscape(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        open();
        pal().optChk[2].userClick();
        if (pal().chkRefresh.value() == 0) pal().chkRefresh.userClick();
        way.act(pal());
        EXPECT_TRUE(pal().loaded());
        EXPECT_FALSE(pal().isVisible());
        EXPECT_FALSE(f->mnuVisPal.checked());

        // Reopening keeps the fixed channel and the toggle, and renders afresh.
        setBox(2, u"33");
        resetCounts();
        open();
        EXPECT_TRUE(pal().isVisible());
        EXPECT_TRUE(pal().optChk[2].value());
        EXPECT_EQ(pal().chkRefresh.value(), 1);
        EXPECT_EQ(field.repaints, 1);
        EXPECT_EQ(fieldAt(0, 0), rgb(0, 0, 33));
        setBox(2, u"0");
        f->mnuVisPal.userClick();
    }
}

TEST_F(PaletteTest, FollowsTheMainWindowWhenMinimisedAndRestored) {
    // Closed: minimising and restoring leave it alone.
    f->userMinimize();
    f->userRestore();
    EXPECT_FALSE(pal().isVisible());
    EXPECT_FALSE(f->mnuVisPal.checked());

    open();
    pal().chkRefresh.userClick();
    const int left = pal().left(), top = pal().top();
    f->userMinimize();
    EXPECT_FALSE(pal().isVisible());
    EXPECT_TRUE(f->mnuVisPal.checked());

    // The hidden palette still follows the fixed channel.
    resetCounts();
    setBox(0, u"90");
    EXPECT_EQ(field.repaints, 1);
    EXPECT_EQ(pal().Kosa, 90);

    resetCounts();
    f->userRestore();
    EXPECT_TRUE(pal().isVisible());
    EXPECT_EQ(pal().left(), left);
    EXPECT_EQ(pal().top(), top);
    EXPECT_EQ(field.repaints, 0);  // shown as it was last rendered
    EXPECT_EQ(fieldAt(0, 0), rgb(90, 0, 0));
}

TEST_F(PaletteTest, ShutDownUnloadsItForGood) {
    open();
    const int handles = forms::gdi::liveHandles();
    f->userClose();
    EXPECT_FALSE(f->loaded());
    EXPECT_FALSE(pal().loaded());
    EXPECT_FALSE(pal().isVisible());
    EXPECT_EQ(forms::gdi::liveHandles(), handles - 2);  // the memory DC and its bitmap
}

}  // namespace
