// The hue window: its controls as designed, the boxes and bars of the two models, the
// way a colour set here reaches the main window and a colour set there comes back, and
// the contrast of the sample.
#include "hsl/frmHsl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/design.h"
#include "app/frmColor.h"
#include "color/colortext.h"
#include "color/contrast.h"
#include "color/hue.h"

namespace {

using namespace design;

// A bar is 210 pixels: pixel 0 is 0, pixel 209 the place's largest value. (The window
// is narrow enough to stand beside the main window on a screen 1024 pixels wide.)
constexpr int kBarPixels = 210;
constexpr int kRowTop[3] = {240, 600, 960};
constexpr int kLargest[3] = {359, 100, 100};

// Key codes and the Shift bit of the keyboard handlers.
constexpr int16_t kKeyPageUp = 33, kKeyPageDown = 34, kKeyUp = 38, kKeyDown = 40;

// The verdicts' colours: a pass in dark green, a fail in dark red (the text says which
// as well).
constexpr forms::Colour kPass = 0x00006000, kFail = 0x000000B0;

Rgb rgbOf(forms::Colour c) { return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; }

Rgb colourOf(int m, int h, int s, int t) { return m == 0 ? HslToRgb(h, s, t) : HsvToRgb(h, s, t); }

// A box takes digits, or nothing for a moment while it is edited.
bool digitsOnly(const std::u16string& t) {
    return std::all_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

frmHsl::frmHsl(frmColor& main) : Main(main) {
    setName("frmHsl");
    setCaption(u"色相・彩度");
    clientWidth = 4860;
    clientHeight = 4290;
    border = Border::FixedDialog;
    minButton = false;
    showInTaskbar = false;
    font = kPGothic975;
    createControls();
    describeControls();

    onQueryUnload = [this](int16_t& cancel, int16_t reason) { Form_QueryUnload(cancel, reason); };
    for (int m = 0; m < 2; ++m) {
        for (int k = 0; k < 3; ++k) {
            forms::TextBox& box = Box(m, k);
            box.onChange = [this, m, k] { txt_Change(m, k); };
            box.onKeyPress = [this](int16_t& c) { txt_KeyPress(c); };
            box.onKeyDown = [this, m, k](int16_t& code, int16_t s) { txt_KeyDown(m, k, code, s); };
            forms::PictureBox& bar = Bar(m, k);
            bar.onMouseDown = [this, m, k](int16_t b, int16_t s, float x, float y) {
                pic_MouseDown(m, k, b, s, x, y);
            };
            bar.onMouseMove = [this, m, k](int16_t b, int16_t s, float x, float y) {
                pic_MouseMove(m, k, b, s, x, y);
            };
        }
    }
    lblRatio.onMouseDown = [this](int16_t b, int16_t s, float x, float y) { lblRatio_MouseDown(b, s, x, y); };
    lblRatio.onMouseUp = [this](int16_t b, int16_t s, float x, float y) { lblRatio_MouseUp(b, s, x, y); };
    cmdClose.onClick = [this] { cmdClose_Click(); };
    // The sample's colours change in the update cycle and in the edit menu's commands;
    // the contrast follows each change.
    Main.txtLook.onColorChange = [this] { ShowContrast(); };
    // A sample colour that is a system code shows the colour's current value: a new
    // desktop scheme changes the ratio and the verdicts too (the channel values stay).
    onSysColourChange = [this] { ShowContrast(); };
}

frmHsl::~frmHsl() { Main.txtLook.onColorChange = nullptr; }

void frmHsl::createControls() {
    const char16_t* const captions[2][3] = {{u"色相(&H)", u"彩度(&S)", u"輝度(&L)"},
                                            {u"色相(&U)", u"彩度(&A)", u"明度(&V)"}};
    const char* const names[2][3] = {{"lblHsl", "picHsl", "txtHsl"}, {"lblHsv", "picHsv", "txtHsv"}};
    for (int m = 0; m < 2; ++m) {
        forms::Frame& frame = m == 0 ? fraHsl : fraHsv;
        frame.create(*this, nullptr, m == 0 ? "fraHsl" : "fraHsv", {30, m * 1335, 4800, 1335});
        frame.setCaption(m == 0 ? u"HSL" : u"HSV");
        for (int k = 0; k < 3; ++k) {
            const std::string n = "(" + std::to_string(k) + ")";
            forms::Label& lbl = (m == 0 ? lblHsl : lblHsv)[static_cast<size_t>(k)];
            lbl.create(*this, &frame, names[m][0] + n, {120, kRowTop[k] + 30, 795, 195});
            lbl.setCaption(captions[m][k]);

            forms::PictureBox& bar = Bar(m, k);
            bar.create(*this, &frame, names[m][1] + n,
                       {960, kRowTop[k], kBarPixels * forms::kTwipsPerPixel, 255});
            bar.scale = forms::PictureBox::Scale::Pixels;
            bar.setBackColor(static_cast<forms::Colour>(0x80000005));
            bar.setToolTip(u"クリックかドラッグで値を設定");

            forms::TextBox& box = Box(m, k);
            box.create(*this, &frame, names[m][2] + n, {4200, kRowTop[k], 495, 270});
            box.setText(u"0");
            box.maxLength = 3;
            box.setFont(kPGothic9);
            box.setBackColor(static_cast<forms::Colour>(0x80000005));
            box.setForeColor(static_cast<forms::Colour>(0x80000008));
            box.accepts = digitsOnly;
            box.setToolTip(k == 0 ? u"0～359" : u"0～100");
        }
    }

    fraContrast.create(*this, nullptr, "fraContrast", {30, 2670, 4800, 1155});
    fraContrast.setCaption(u"見本のコントラスト");
    lblRatioCaption.create(*this, &fraContrast, "lblRatioCaption", {120, 270, 1125, 195});
    lblRatioCaption.setCaption(u"コントラスト比");
    lblRatio.create(*this, &fraContrast, "lblRatio", {1275, 240, 1125, 255});
    lblRatio.border = true;
    lblRatio.alignment = forms::Label::Align::Center;
    lblRatio.mnemonic = false;
    lblRatio.keyboardPress = true;
    lblRatio.setBackColor(static_cast<forms::Colour>(0x80000005));
    lblRatio.setForeColor(static_cast<forms::Colour>(0x80000008));
    lblRatio.setFont(kGothic9);
    lblRatio.setToolTip(u"クリックでクリップボードに出力");
    lblPreview.create(*this, &fraContrast, "lblPreview", {2520, 210, 2160, 315});
    lblPreview.border = true;
    lblPreview.alignment = forms::Label::Align::Center;
    lblPreview.mnemonic = false;
    lblPreview.setCaption(u"Aa あア 見本");
    lblPreview.setFont(kPGothic1125);
    lblPreview.setToolTip(u"見本の文字の色と背景の色");
    const char16_t* const sizes[2] = {u"通常の文字", u"大きな文字"};
    const char16_t* const sizeTips[2] = {u"18 ポイント未満 (太字は 14 ポイント未満)",
                                         u"18 ポイント以上、または 14 ポイント以上の太字"};
    for (int i = 0; i < 2; ++i) {
        forms::Label& size = lblSize[static_cast<size_t>(i)];
        size.create(*this, &fraContrast, "lblSize(" + std::to_string(i) + ")",
                    {120, 630 + 240 * i, 1125, 195});
        size.setCaption(sizes[i]);
        size.setToolTip(sizeTips[i]);
        for (int j = 0; j < 2; ++j) {
            const int v = 2 * i + j;
            forms::Label& verdict = lblVerdict[static_cast<size_t>(v)];
            verdict.create(*this, &fraContrast, "lblVerdict(" + std::to_string(v) + ")",
                           {1275 + 1245 * j, 630 + 240 * i, 1125, 195});
            verdict.setToolTip(i == 0 ? (j == 0 ? u"AA: 4.5:1 以上" : u"AAA: 7:1 以上")
                                      : (j == 0 ? u"AA: 3:1 以上" : u"AAA: 4.5:1 以上"));
        }
    }

    cmdClose.create(*this, nullptr, "cmdClose", {3555, 3885, 1275, 345});
    cmdClose.setCaption(u"閉じる(&C)");
    cmdClose.isCancel = true;
    cmdClose.setFont(kPGothic9);
}

// What assistive technology says of the boxes, the bars and the contrast.
void frmHsl::describeControls() {
    const char16_t* const places[2][3] = {{u"HSL の色相", u"HSL の彩度", u"HSL の輝度"},
                                          {u"HSV の色相", u"HSV の彩度", u"HSV の明度"}};
    for (int m = 0; m < 2; ++m) {
        for (int k = 0; k < 3; ++k) {
            const std::u16string place = places[m][k];
            forms::TextBox& box = Box(m, k);
            box.accessibleName = place;
            box.accessibleDescription = place + (k == 0 ? u" (0～359 度)" : u" (0～100 %)") +
                                        u"。上下の矢印キーで 1、Page Up と Page Down で 10 ずつ変わります";
            box.accessibleValue = [&box] { return box.text(); };
            forms::PictureBox& bar = Bar(m, k);
            bar.accessibleName = place + u"のグラフ";
            bar.accessibleDescription = place + u"をマウスで設定するグラフです";
            bar.accessibleValue = box.accessibleValue;
        }
    }
    lblRatio.accessibleName = u"コントラスト比";
    lblRatio.accessibleDescription =
        u"見本の文字と背景のコントラスト比。Space キーか Enter キーでコピーします";
    lblRatio.accessibleValue = [this] { return lblRatio.caption(); };
    lblPreview.accessibleName = u"見本の色";
    for (size_t v = 0; v < lblVerdict.size(); ++v) {
        lblVerdict[v].accessibleName = (v < 2 ? u"通常の文字 " : u"大きな文字 ") + lblVerdict[v].caption();
        lblVerdict[v].accessibleValue = [this, v] { return lblVerdict[v].caption(); };
    }
    cmdClose.accessibleName = u"閉じる";
}

int frmHsl::Value(int m, int k) const {
    const std::u16string& t = (m == 0 ? txtHsl : txtHsv)[static_cast<size_t>(k)].text();
    return t.empty() ? 0 : TextToInt(t);
}

void frmHsl::Follow() {
    if (!isVisible() || pushing_) return;
    const Rgb c{Main.Col[0], Main.Col[1], Main.Col[2]};
    for (int m = 0; m < 2; ++m) {
        if (colourOf(m, Value(m, 0), Value(m, 1), Value(m, 2)) == c) continue;
        if (m == 0) {
            const Hsl n = HslNaming(c.red, c.green, c.blue);
            ShowModel(0, n.hue, n.saturation, n.lightness);
        } else {
            const Hsv n = HsvNaming(c.red, c.green, c.blue);
            ShowModel(1, n.hue, n.saturation, n.value);
        }
    }
    DrawBars();
}

void frmHsl::ShowModel(int m, int hue, int saturation, int third) {
    following_ = true;
    try {
        const int v[3] = {hue, saturation, third};
        for (int k = 0; k < 3; ++k) Box(m, k).setText(DecText(int64_t{v[k]}));
    } catch (...) {
        following_ = false;
        throw;
    }
    following_ = false;
}

void frmHsl::txt_Change(int m, int k) {
    if (following_) return;
    forms::TextBox& box = Box(m, k);
    const std::u16string t = box.text();
    // Each rewrite below runs this handler again, nested, with the text it leaves.
    if (t.empty()) {
        box.setText(u"0");
        box.setSelStart(1);
        return;
    }
    if (t.size() > 1 && t[0] == u'0') {
        box.setText(t.substr(t.find_first_not_of(u'0') == std::u16string::npos ? t.size() - 1
                                                                               : t.find_first_not_of(u'0')));
        box.setSelStart(static_cast<int>(box.text().size()));
        return;
    }
    if (TextToInt(t) > kLargest[k]) {
        box.setText(DecText(int64_t{kLargest[k]}));
        box.setSelStart(static_cast<int>(box.text().size()));
        return;
    }
    // The colour these boxes give, to the main window as a whole colour; the boxes keep
    // what was typed, and the other model names the colour that came of it.
    const Rgb c = colourOf(m, Value(m, 0), Value(m, 1), Value(m, 2));
    pushing_ = true;
    try {
        Main.PickedColour(PackColor(c.red, c.green, c.blue));
    } catch (...) {
        pushing_ = false;
        throw;
    }
    pushing_ = false;
    Follow();
}

void frmHsl::txt_KeyPress(int16_t& keyAscii) {
    if (!((keyAscii >= 48 && keyAscii <= 57) || keyAscii == 8)) {
        keyAscii = 0;
        forms::platform().beep();
    }
}

void frmHsl::txt_KeyDown(int m, int k, int16_t& keyCode, int16_t shift) {
    if (shift != 0) return;  // Shift+arrow selects text, as ever
    int step = 0;
    switch (keyCode) {
        case kKeyUp:
            step = 1;
            break;
        case kKeyDown:
            step = -1;
            break;
        case kKeyPageUp:
            step = 10;
            break;
        case kKeyPageDown:
            step = -10;
            break;
        default:
            return;
    }
    keyCode = 0;
    const int v = Value(m, k) + step;
    const int next = k == 0 ? ((v % 360) + 360) % 360 : std::clamp(v, 0, 100);
    forms::TextBox& box = Box(m, k);
    const std::u16string text = DecText(int64_t{next});
    if (text == box.text()) return;
    box.setText(text);
    box.setSelStart(static_cast<int>(text.size()));
}

void frmHsl::BarToValue(int m, int k, float x) {
    const double px = RoundWhole(static_cast<double>(x));
    const double pinned = std::isnan(px) ? 0.0 : std::clamp(px, 0.0, kBarPixels - 1.0);
    const int v = static_cast<int>(RoundWhole(pinned * kLargest[k] / (kBarPixels - 1)));
    Box(m, k).setText(DecText(int64_t{v}));
}

void frmHsl::pic_MouseDown(int m, int k, int16_t, int16_t, float x, float) { BarToValue(m, k, x); }

void frmHsl::pic_MouseMove(int m, int k, int16_t button, int16_t, float x, float) {
    if (button != 0) BarToValue(m, k, x);
}

void frmHsl::DrawBars() {
    for (int m = 0; m < 2; ++m) {
        const int v[3] = {Value(m, 0), Value(m, 1), Value(m, 2)};
        for (int k = 0; k < 3; ++k) {
            forms::PictureBox& bar = Bar(m, k);
            forms::Surface& image = bar.image();
            const int w = image.width(), h = image.height();
            if (w <= 0 || h <= 0) continue;
            forms::Colour* pixels = image.data();
            for (int x = 0; x < w; ++x) {
                // The hue bar is the whole circle at full strength; the others run their
                // place from 0 to 100 with the other two as they stand.
                const int at =
                    static_cast<int>(RoundWhole(static_cast<double>(x) * kLargest[k] / (kBarPixels - 1)));
                int t[3] = {v[0], v[1], v[2]};
                if (k == 0) {
                    t[0] = at;
                    t[1] = 100;
                    t[2] = m == 0 ? 50 : 100;
                } else {
                    t[k] = at;
                }
                const Rgb c = colourOf(m, t[0], t[1], t[2]);
                const forms::Colour packed = c.red + 256 * c.green + 65536 * c.blue;
                for (int y = 0; y < h; ++y)
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = packed;
            }
            // The value's mark: a black line between two white ones, seen on any colour.
            const int p =
                static_cast<int>(RoundWhole(static_cast<double>(v[k]) * (kBarPixels - 1) / kLargest[k]));
            for (int y = 0; y < h; ++y) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = p + dx;
                    if (x >= 0 && x < w)
                        pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                            dx == 0 ? 0x00000000 : 0x00FFFFFF;
                }
            }
            image.changed();
            bar.refresh();
            bar.accessibleValueChanged();
        }
    }
}

void frmHsl::ShowContrast() {
    const forms::Colour fore = Main.txtLook.foreColor(), back = Main.txtLook.backColor();
    lblPreview.setForeColor(fore);
    lblPreview.setBackColor(back);
    const double ratio = ContrastRatio(rgbOf(forms::resolveColour(fore)), rgbOf(forms::resolveColour(back)));
    lblRatio.setCaption(ContrastText(ratio));
    lblRatio.accessibleValueChanged();
    const ContrastVerdicts v = VerdictsOf(ratio);
    const bool pass[4] = {v.aaNormal, v.aaaNormal, v.aaLarge, v.aaaLarge};
    for (size_t i = 0; i < 4; ++i) {
        const char16_t* level = i % 2 == 0 ? u"AA " : u"AAA ";
        lblVerdict[i].setCaption(std::u16string(level) + (pass[i] ? u"合格" : u"不合格"));
        lblVerdict[i].setForeColor(pass[i] ? kPass : kFail);
        lblVerdict[i].accessibleValueChanged();
    }
}

void frmHsl::PlaceBelowMain() {
    const auto [screenWidth, screenHeight] = forms::platform().screenSizeTwips();
    int left = Main.left(), top = Main.top() + Main.height();
    if (top + height() > screenHeight) {
        // Beside it where below is off the screen: on the left (the palette opens on the
        // right), else on the right, its top at the main window's.
        left = Main.left() - width() >= 0 ? Main.left() - width() : Main.left() + Main.width();
        top = std::clamp(Main.top(), 0, std::max(0, screenHeight - height()));
    }
    setLeft(std::clamp(left, 0, std::max(0, screenWidth - width())));
    setTop(top);
}

void frmHsl::lblRatio_MouseDown(int16_t, int16_t, float, float) {
    // As the copy labels: another program holding the clipboard loses the copy with a
    // beep, and the label still shows the press.
    try {
        forms::Platform& p = forms::platform();
        p.clipboardClear();
        p.clipboardSetText(lblRatio.caption());
    } catch (const forms::Failure&) {
        forms::platform().beep();
    }
    FlipRatio();
}

void frmHsl::lblRatio_MouseUp(int16_t, int16_t, float, float) { FlipRatio(); }

void frmHsl::FlipRatio() {
    const forms::Colour fore = lblRatio.foreColor();
    lblRatio.setForeColor(lblRatio.backColor());
    lblRatio.setBackColor(fore);
}

void frmHsl::cmdClose_Click() {
    Main.mnuVisHsl.setChecked(false);
    hide();
}

void frmHsl::Form_QueryUnload(int16_t& cancel, int16_t reason) {
    // A user's close only hides the window; the program's own unload lets it go.
    if (reason == kByUser) {
        cancel = 1;
        cmdClose_Click();
    }
}
