// PLACEHOLDER until the palette work lands: the window and its controls exist.
#include "palette/frmPal.h"

#include "app/frmColor.h"

frmPal::frmPal(frmColor& main) : Main(main) {
    setName("frmPal");
    setCaption(u"パレット");
    clientWidth = 2130;
    clientHeight = 3555;
    border = Border::FixedDialog;
    showInTaskbar = false;
    lblInfo.create(*this, nullptr, "lblInfo", {105, 90, 1995, 195});
    picPal.create(*this, nullptr, "picPal", {113, 360, 1905, 1905});
    picPal.scale = forms::PictureBox::Scale::Pixels;
    picBar.create(*this, nullptr, "picBar", {98, 2400, 1950, 255});
    lblBar.create(*this, &picBar, "lblBar", {0, 0, 1950, 255});
    optChk[0].create(*this, nullptr, "optChk(0)", {98, 2790, 1335, 195});
    optChk[1].create(*this, nullptr, "optChk(1)", {98, 3030, 1335, 195});
    optChk[2].create(*this, nullptr, "optChk(2)", {98, 3270, 1335, 195});
    optChk[0].setValue(true);
    chkRefresh.create(*this, nullptr, "chkRefresh", {1440, 2775, 615, 270});
    cmdHide.create(*this, nullptr, "cmdHide", {1440, 3090, 615, 375});
}

void frmPal::DrawHex() {}
void frmPal::PickPal(float, float) {}
void frmPal::BarToKosa(float) {}
void frmPal::picPal_MouseDown(int16_t, int16_t, float, float) {}
void frmPal::picPal_MouseMove(int16_t, int16_t, float, float) {}
void frmPal::picPal_MouseUp(int16_t, int16_t, float, float) {}
void frmPal::lblBar_MouseDown(int16_t, int16_t, float, float) {}
void frmPal::lblBar_MouseMove(int16_t, int16_t, float, float) {}
void frmPal::optChk_Click(int16_t) {}
void frmPal::chkRefresh_Click() {}
void frmPal::cmdHide_Click() {}
void frmPal::Form_QueryUnload(int16_t&, int16_t) {}
