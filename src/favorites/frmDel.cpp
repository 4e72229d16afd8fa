// frmDel: the layout of the deletion dialog and its handlers. OK removes the favourite
// numbered Main.Lindex by moving every later caption up one item and destroying the
// highest item; Cancel, Esc, Enter right after opening and the close box only hide it.
#include "favorites/frmDel.h"

#include "app/design.h"
#include "app/frmColor.h"
#include "color/colortext.h"

frmDel::frmDel(frmColor& main) : Main(main) {
    setName("frmDel");
    clientWidth = 3150;
    clientHeight = 1155;
    border = Border::FixedDialog;
    showInTaskbar = false;
    centerOnOwner = true;
    owner = &Main;
    font = design::kPGothic975;

    picDel.create(*this, nullptr, "picDel", {120, 165, 495, 495});

    lblDel.create(*this, nullptr, "lblDel", {720, 285, 2505, 195});
    lblDel.setCaption(u"このカラー情報を破棄します。");
    lblDel.setForeColor(static_cast<forms::Colour>(0x80000008));
    lblDel.transparent = true;

    cmdOk.create(*this, nullptr, "cmdOk", {120, 795, 1335, 255});
    cmdOk.setCaption(u"OK(&O)");

    cmdCancel.create(*this, nullptr, "cmdCancel", {1680, 795, 1335, 255});
    cmdCancel.setCaption(u"ｷｬﾝｾﾙ(&C)");
    cmdCancel.isDefault = true;
    cmdCancel.isCancel = true;

    onActivate = [this] { Form_Activate(); };
    onQueryUnload = [this](int16_t& cancel, int16_t reason) { Form_QueryUnload(cancel, reason); };
    cmdOk.onClick = [this] { cmdOk_Click(); };
    cmdCancel.onClick = [this] { cmdCancel_Click(); };

    // What assistive technology says of the swatch: the colour about to be deleted.
    picDel.accessibleName = u"削除するお気に入りの色";
    picDel.accessibleValue = [this] {
        const forms::Colour c = forms::resolveColour(picDel.backColor());
        return HtmlForm(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    };
}

// So that Enter or Esc right after the dialog opens cancels.
void frmDel::Form_Activate() { cmdCancel.setFocus(); }

void frmDel::cmdOk_Click() {
    auto& m = Main;
    if (m.Kaz == 1) {
        m.mnuFavSelList[0].setVisible(true);
        m.mnuFavDelList[0].setVisible(true);
    }
    const int16_t last = m.Kaz;
    for (int16_t i = m.Lindex; i < last; ++i) {
        m.mnuFavSelList.setCaption(i, m.mnuFavSelList.caption(i + 1));
        m.mnuFavDelList.setCaption(i, m.mnuFavDelList.caption(i + 1));
    }
    m.mnuFavSelList.unload(m.Kaz);
    m.mnuFavDelList.unload(m.Kaz);
    --m.Kaz;
    m.oKini = 1;
    hide();
}

void frmDel::cmdCancel_Click() { hide(); }

void frmDel::Form_QueryUnload(int16_t& cancel, int16_t reason) {
    // The user's close acts as Cancel and keeps the dialog loaded; the program's unload
    // at shut-down goes through.
    if (reason == forms::Form::kByUser) {
        cancel = 1;
        hide();
    }
}
