// frmHsl, the hue window: the current colour as hue, saturation and lightness (HSL) and
// as hue, saturation and value (HSV), each a box of whole numbers with a bar, and the
// contrast of the sample's letters on its background with the verdicts of the web's
// accessibility levels. A colour set here reaches the main window as a whole colour, the
// way a colour taken from the screen does (frmColor::PickedColour), so the palette and
// the copy labels follow; the main window's update cycle tells this window of every new
// colour (frmColor::ColToHsl). Opened from the View menu, hidden by a user's close.
#pragma once

#include <array>
#include <cstdint>

#include "forms/controls.h"

class frmColor;

class frmHsl : public forms::Form {
public:
    explicit frmHsl(frmColor& main);
    ~frmHsl() override;

    frmColor& Main;

    // ---- controls, in creation (tab) order ----
    forms::Frame fraHsl;
    std::array<forms::Label, 3> lblHsl;
    std::array<forms::PictureBox, 3> picHsl;
    std::array<forms::TextBox, 3> txtHsl;
    forms::Frame fraHsv;
    std::array<forms::Label, 3> lblHsv;
    std::array<forms::PictureBox, 3> picHsv;
    std::array<forms::TextBox, 3> txtHsv;
    forms::Frame fraContrast;
    forms::Label lblRatioCaption;
    forms::Label lblRatio;
    forms::Label lblPreview;
    std::array<forms::Label, 2> lblSize;     // normal text, large text
    std::array<forms::Label, 4> lblVerdict;  // normal AA, normal AAA, large AA, large AAA
    forms::CommandButton cmdClose;

    // The main window's colour changed: each model's boxes that no longer give it are
    // rewritten with the triple that names it; boxes that still give it keep what they
    // hold (a hue typed on a grey stays). Does nothing while hidden or while this window
    // is the one setting the colour.
    void Follow();
    // The sample's colours changed: the ratio, the preview and the verdicts.
    void ShowContrast();
    // Where the window opens: below the main window, or beside it where below is off
    // the screen.
    void PlaceBelowMain();

    // Model m (0 HSL, 1 HSV), place k (0 hue, 1 saturation, 2 lightness or value).
    forms::TextBox& Box(int m, int k) { return (m == 0 ? txtHsl : txtHsv)[static_cast<size_t>(k)]; }
    forms::PictureBox& Bar(int m, int k) { return (m == 0 ? picHsl : picHsv)[static_cast<size_t>(k)]; }
    // The value a box stands for (an empty box, while it is edited, stands for 0).
    int Value(int m, int k) const;

    void txt_Change(int m, int k);
    void txt_KeyPress(int16_t& keyAscii);
    // Up and Down step a box by 1, Page Up and Page Down by 10; the hue goes round,
    // saturation, lightness and value stop at 0 and 100.
    void txt_KeyDown(int m, int k, int16_t& keyCode, int16_t shift);
    void pic_MouseDown(int m, int k, int16_t button, int16_t shift, float x, float y);
    void pic_MouseMove(int m, int k, int16_t button, int16_t shift, float x, float y);
    void lblRatio_MouseDown(int16_t button, int16_t shift, float x, float y);
    void lblRatio_MouseUp(int16_t button, int16_t shift, float x, float y);
    void cmdClose_Click();
    void Form_QueryUnload(int16_t& cancel, int16_t reason);

private:
    void createControls();
    void describeControls();
    void BarToValue(int m, int k, float x);
    void ShowModel(int m, int hue, int saturation, int third);
    void DrawBars();
    void FlipRatio();
    bool pushing_ = false;    // this window is setting the main window's colour
    bool following_ = false;  // the boxes are being written from the main window's colour
};
