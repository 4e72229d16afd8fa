// The palette window: its controls as designed, the field render (DrawHex), picking a
// colour from the field, the bar that sets the fixed channel's value, the choice of the
// fixed channel, the sync toggle and hiding the window. Colours picked here reach the
// editor only by writing the main window's channel boxes, so the update cycle stays the
// one place that rebuilds the views.
#include "palette/frmPal.h"

#include <algorithm>
#include <cmath>

#include "app/design.h"
#include "app/frmColor.h"
#include "color/colortext.h"

namespace {

using namespace design;

constexpr const char16_t* kInfoIdle = u"RGB(Red,Green,Blue)";

// The field is 127 x 127 pixels; both axes step the channel by 2 (0..252).
constexpr int kField = 127;

// Key codes and the Shift bit of the keyboard handlers.
constexpr int16_t kKeyEnter = 13, kKeySpace = 32, kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35,
                  kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr int16_t kShiftKey = 1;

// 0x00BBGGRR of channels already known to lie in 0..255; the render packs 16,129 of
// them, so it does without PackColor's range check.
constexpr forms::Colour pack(int16_t r, int16_t g, int16_t b) { return r + 256 * g + 65536 * b; }

// The bar shows 2 channel units per pixel (15 twips).
int barTwips(int32_t kosa) { return static_cast<int>((int64_t{kosa} * 15) / 2); }

// A mouse coordinate rounded to a whole pixel, halves to even. Values far outside any
// surface are pinned so that the conversion to int stays defined; they still read -1.
int wholePixel(float v) {
    const double r = RoundWhole(static_cast<double>(v));
    if (std::isnan(r)) return -1;
    return static_cast<int>(std::clamp(r, -1.0e6, 1.0e6));
}

}  // namespace

frmPal::frmPal(frmColor& main) : Main(main) {
    setName("frmPal");
    setCaption(u"パレット");
    clientWidth = 2130;
    clientHeight = 3555;
    border = Border::FixedDialog;
    minButton = false;
    showInTaskbar = false;
    font = kPGothic975;

    lblInfo.create(*this, nullptr, "lblInfo", {105, 90, 1995, 195});
    lblInfo.setCaption(kInfoIdle);
    lblInfo.setFont(kGothic975);

    picPal.create(*this, nullptr, "picPal", {113, 360, 1905, 1905});
    picPal.scale = forms::PictureBox::Scale::Pixels;
    picPal.border = false;
    picPal.tabStop = true;
    picPal.setForeColor(static_cast<forms::Colour>(0x80000008));
    picPal.setBackColor(static_cast<forms::Colour>(0x80000005));
    picPal.setMarker({kField / 2, kField / 2});

    picBar.create(*this, nullptr, "picBar", {98, 2400, 1950, 255});
    picBar.scale = forms::PictureBox::Scale::Twips;
    picBar.border = false;
    picBar.tabStop = true;
    picBar.setForeColor(kBars[0].fore);
    picBar.setBackColor(kBars[0].back);

    lblBar.create(*this, &picBar, "lblBar", {0, 0, 1950, 255});
    lblBar.setCaption(kBars[0].caption);
    lblBar.alignment = forms::Label::Align::Center;
    lblBar.transparent = true;
    lblBar.setBackColor(static_cast<forms::Colour>(0x80000005));
    lblBar.setForeColor(kBars[0].text);
    lblBar.setFont(kPGothic1125);

    const char16_t* optCaptions[3] = {u"緑×青＋赤", u"青×赤＋緑", u"赤×緑＋青"};
    const int optTop[3] = {2790, 3030, 3270};
    for (int k = 0; k < 3; ++k) {
        auto& opt = optChk[static_cast<size_t>(k)];
        opt.create(*this, nullptr, "optChk(" + std::to_string(k) + ")", {98, optTop[k], 1335, 195});
        opt.setCaption(optCaptions[k]);
    }
    // The design state: selected before the handlers are bound, so no Click runs.
    optChk[0].setValue(true);

    chkRefresh.create(*this, nullptr, "chkRefresh", {1440, 2775, 615, 270});
    chkRefresh.setCaption(u"同期");
    chkRefresh.setToolTip(u"本体との同期 ON/OFF");

    cmdHide.create(*this, nullptr, "cmdHide", {1440, 3090, 615, 375});
    cmdHide.setCaption(u"Hide");
    cmdHide.isCancel = true;
    cmdHide.setFont(kPGothic9);
    cmdHide.setToolTip(u"パレットを非表示にします");

    onQueryUnload = [this](int16_t& cancel, int16_t reason) { Form_QueryUnload(cancel, reason); };
    picPal.onMouseDown = [this](int16_t b, int16_t s, float x, float y) { picPal_MouseDown(b, s, x, y); };
    picPal.onMouseMove = [this](int16_t b, int16_t s, float x, float y) { picPal_MouseMove(b, s, x, y); };
    picPal.onMouseUp = [this](int16_t b, int16_t s, float x, float y) { picPal_MouseUp(b, s, x, y); };
    lblBar.onMouseDown = [this](int16_t b, int16_t s, float x, float y) { lblBar_MouseDown(b, s, x, y); };
    lblBar.onMouseMove = [this](int16_t b, int16_t s, float x, float y) { lblBar_MouseMove(b, s, x, y); };
    picPal.onKeyDown = [this](int16_t& code, int16_t s) { picPal_KeyDown(code, s); };
    picBar.onKeyDown = [this](int16_t& code, int16_t s) { picBar_KeyDown(code, s); };
    for (int16_t i = 0; i < 3; ++i) optChk[static_cast<size_t>(i)].onClick = [this, i] { optChk_Click(i); };
    chkRefresh.onClick = [this] { chkRefresh_Click(); };
    cmdHide.onClick = [this] { cmdHide_Click(); };
    describeControls();
}

// What assistive technology says of the field and the bar, with their current values.
void frmPal::describeControls() {
    static const char16_t* const kChannel[3] = {u"赤", u"緑", u"青"};
    picPal.accessibleName = u"パレット";
    picPal.accessibleDescription = u"クリックした点の色が編集されます";
    picPal.accessibleValue = [this] {
        const size_t fixed = selectedChannel(optChk);
        return optChk[fixed].caption() + u"、" + kChannel[fixed] + u" " + DecText(int64_t{Kosa});
    };
    picBar.accessibleName = u"固定チャンネルの値";
    picBar.accessibleValue = [this] { return DecText(int64_t{Kosa}); };
    lblBar.accessibleName = u"固定チャンネルの値";
    lblBar.accessibleValue = picBar.accessibleValue;
    optionGroupName = u"固定チャンネル";
    chkRefresh.accessibleDescription = u"本体との同期 ON/OFF";
    cmdHide.accessibleDescription = u"パレットを非表示にします";
}

void frmPal::DrawHex() {
    // Compose the whole field off screen, then show it in one block copy.
    const int32_t dc = Main.hDestDC;
    const int16_t kosa = static_cast<int16_t>(Kosa);
    const int row = static_cast<int>(selectedChannel(optChk));
    // The pixel (x, y) is kosa on the fixed channel, 2x on the next, 2y on the one after.
    // Every colour is plain, so writing the bitmap directly (in its own row order, cut at
    // its edges) gives what SetPixelV would.
    constexpr int kShift[3][3] = {{0, 8, 16}, {8, 16, 0}, {16, 0, 8}};  // fixed, h, v
    const int* shift = kShift[row];
    forms::Surface* target = forms::gdi::targetOf(dc);
    if (kosa < 0 || kosa > 255) target = nullptr;  // not a plain colour: pixel by pixel
    for (int16_t x = 0; !target && x < kField; ++x) {
        for (int16_t y = 0; y < kField; ++y) {
            const int16_t h = static_cast<int16_t>(2 * x), v = static_cast<int16_t>(2 * y);
            const forms::Colour c = row == 0   ? pack(kosa, h, v)
                                    : row == 1 ? pack(v, kosa, h)
                                               : pack(h, v, kosa);
            forms::SetPixelV(dc, x, y, c);
        }
    }
    if (target) {
        // Along a row the colour grows by one step per pixel; computed, not read from a
        // table, so the row's stores never wait on loads that happen to share their
        // low address bits with them (which made the time depend on where the bitmap
        // was allocated).
        const forms::Colour step = 2 << shift[1];
        const int w = std::min(kField, target->width()), hgt = std::min(kField, target->height());
        forms::Colour* const pixels = target->data();
        const size_t stride = static_cast<size_t>(target->width());
        for (int y = 0; y < hgt; ++y) {
            forms::Colour* __restrict line = pixels + static_cast<size_t>(y) * stride;
            forms::Colour c = (kosa << shift[0]) + ((2 * y) << shift[2]);
            for (int x = 0; x < w; ++x, c += step) line[x] = c;
        }
    }
    forms::BitBlt(picPal.hDC(), 0, 0, kField, kField, dc, 0, 0, forms::SRCCOPY);
    picPal.refresh();
}

void frmPal::TellKosa() {
    for (forms::Control* c : {static_cast<forms::Control*>(&picPal), static_cast<forms::Control*>(&picBar),
                              static_cast<forms::Control*>(&lblBar)})
        c->accessibleValueChanged();
}

void frmPal::PickPal(float x, float y) {
    const forms::Colour c = forms::GetPixel(picPal.hDC(), wholePixel(x), wholePixel(y));
    if (c == -1) return;  // outside the field's image
    Main.GetPic(c);
    lblInfo.setCaption(u"RGB(" + Main.txtCol[0].text() + u"," + Main.txtCol[1].text() + u"," +
                       Main.txtCol[2].text() + u")");
}

void frmPal::BarToKosa(float x) {
    picBar.cls();
    if (x > 0) design::drawBarBox(picBar, x);
    picBar.refresh();

    // Two channel units per 15 twips; only the clamped range matters, so the rounded
    // value is pinned before it becomes an integer.
    const double twice = RoundWhole(2.0 * static_cast<double>(x));
    const double pinned = std::isnan(twice) ? 0.0 : std::clamp(twice, -1.0, 255.0 * 15);
    Kosa = std::clamp(static_cast<int32_t>(static_cast<int64_t>(pinned) / 15), 0, 255);
    TellKosa();

    const size_t k = selectedChannel(optChk);
    Main.txtCol[k].setText(DecText(int64_t{Kosa}));
    Main.txtCol[k].refresh();
}

void frmPal::picPal_MouseDown(int16_t, int16_t, float x, float y) {
    picPal.setPointer(forms::PictureBox::Pointer::Crosshair);
    Main.cmbSys.setListIndex(0);
    PickPal(x, y);
}

void frmPal::picPal_MouseMove(int16_t button, int16_t, float x, float y) {
    if (button == 0) return;
    // 127 is let through on purpose: the pointer stays a crosshair there and the pick
    // reads outside the image and is dropped.
    if (x >= 0 && x <= 127 && y >= 0 && y <= 127) {
        picPal.setPointer(forms::PictureBox::Pointer::Crosshair);
        PickPal(x, y);
    } else {
        picPal.setPointer(forms::PictureBox::Pointer::Default);
    }
}

void frmPal::picPal_MouseUp(int16_t, int16_t, float, float) {
    picPal.setPointer(forms::PictureBox::Pointer::Default);
    lblInfo.setCaption(kInfoIdle);
}

void frmPal::lblBar_MouseDown(int16_t, int16_t, float x, float) {
    Main.cmbSys.setListIndex(0);
    BarToKosa(x);
    DrawHex();
}

void frmPal::lblBar_MouseMove(int16_t button, int16_t, float x, float) {
    if (button == 0) return;
    BarToKosa(x);
    DrawHex();
}

void frmPal::optChk_Click(int16_t index) {
    const auto k = static_cast<size_t>(index);
    picBar.cls();
    lblBar.setForeColor(kBars[k].text);
    picBar.setForeColor(kBars[k].fore);
    picBar.setBackColor(kBars[k].back);
    lblBar.setCaption(kBars[k].caption);
    Kosa = TextToLong(Main.txtCol[k].text());
    TellKosa();
    DrawHex();
    // Shown with the bar's next ordinary repaint.
    if (Kosa > 0) design::drawBarBox(picBar, barTwips(Kosa));
}

void frmPal::chkRefresh_Click() {
    if (chkRefresh.value() == 1) Main.ColToPal(1);
}

void frmPal::cmdHide_Click() {
    Main.mnuVisPal.setChecked(false);
    hide();
}

void frmPal::Form_QueryUnload(int16_t& cancel, int16_t reason) {
    // A user's close only hides the palette; the program's own unload at shut-down lets
    // it go.
    if (reason == kByUser) {
        cancel = 1;
        cmdHide_Click();
    }
}

void frmPal::picPal_KeyDown(int16_t& keyCode, int16_t shift) {
    if ((shift & ~kShiftKey) != 0) return;  // Ctrl and Alt keys are the window's
    forms::PictureBox::Point p = picPal.marker();
    const int step = (shift & kShiftKey) ? 10 : 1;
    switch (keyCode) {
        case kKeyLeft:
            p.x -= step;
            break;
        case kKeyRight:
            p.x += step;
            break;
        case kKeyUp:
            p.y -= step;
            break;
        case kKeyDown:
            p.y += step;
            break;
        case kKeyEnter:
        case kKeySpace:
            keyCode = 0;
            picPal_MouseDown(1, shift, static_cast<float>(p.x), static_cast<float>(p.y));
            picPal_MouseUp(1, shift, static_cast<float>(p.x), static_cast<float>(p.y));
            return;
        default:
            return;
    }
    keyCode = 0;
    p.x = std::clamp(p.x, 0, kField - 1);
    p.y = std::clamp(p.y, 0, kField - 1);
    picPal.setMarker(p);
}

void frmPal::picBar_KeyDown(int16_t& keyCode, int16_t shift) {
    if (shift != 0) return;
    // The bar's pixel p gives 2p, and pixel 128 (the first past the field's 127) 255; a
    // key goes to the pixel whose value is the next one below or above Kosa.
    constexpr int kLast = 128;
    const auto value = [](int p) { return std::min(2 * p, 255); };
    const int below = (Kosa + 1) / 2 - 1;  // the last pixel under Kosa
    const int above = std::min(Kosa / 2 + 1, kLast);
    int p;
    switch (keyCode) {
        case kKeyLeft:
            p = below;
            break;
        case kKeyRight:
            p = above;
            break;
        case kKeyPageDown:
            p = below - 15;
            break;
        case kKeyPageUp:
            p = above + 15;
            break;
        case kKeyHome:
            p = 0;
            break;
        case kKeyEnd:
            p = kLast;
            break;
        default:
            return;
    }
    keyCode = 0;
    p = std::clamp(p, 0, kLast);
    if (value(p) == Kosa) return;  // already there: the key changes nothing
    lblBar_MouseDown(1, 0, static_cast<float>(p * forms::kTwipsPerPixel), 0);
}
