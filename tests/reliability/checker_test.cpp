// The consistency rules the soak and the fuzz targets rely on must see damage: each row
// breaks one piece of a freshly started program's state behind the handlers' backs, and
// the checker has to name it. A checker that stayed silent here would let the soak pass
// whatever the program did.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "reliability/invariants.h"
#include "support/app_fixture.h"

namespace {

// Runs reliability::stateProblems on deliberately damaged program state, and fieldProblems on a
// palette field left stale. The table kDamage feeds one parameterised test, which requires an
// empty report first, applies the row's function to the form, then searches a second report for
// the row's word. Further report lines are accepted, since one change can break several rules.
struct Damage {
    const char* name;
    const char* named;  // a word the report of the damage must hold
    std::function<void(frmColor&)> apply;
};

class CheckerSeesDamage : public AppFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(CheckerSeesDamage, AndNamesIt) {
    // front() is evaluated only when the assertion fails, so it is not called on an empty vector.
    ASSERT_TRUE(reliability::stateProblems(*f).empty()) << reliability::stateProblems(*f).front();
    GetParam().apply(*f);
    const auto problems = reliability::stateProblems(*f);
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_NE(all.find(GetParam().named), std::string::npos) << GetParam().name << ":\n" << all;
}

// stateProblems returns right after the channel rules when a box or Col is wrong, so a row aimed
// at a later rule must leave the boxes and Col in agreement.
const Damage kDamage[] = {
    {"Col differs from its box", "Col(1)", [](frmColor& f) { f.Col[1] = 7; }},
    {"a box holds a sign", "txtCol(2)",
     [](frmColor& f) {
         // The hooks are cleared before the text is set, so neither can refuse or react to "-1";
         // decimalValue then gives -1, outside 0..255.
         f.txtCol[2].accepts = nullptr;
         f.txtCol[2].onChange = nullptr;
         f.txtCol[2].setText(u"-1");
     }},
    {"a box holds more than 255", "txtCol(0)",
     [](frmColor& f) {
         f.txtCol[0].onChange = nullptr;
         f.txtCol[0].setText(u"300");
     }},
    {"a bar tooltip is stale", "tooltip", [](frmColor& f) { f.lblCol[0].setToolTip(u"01"); }},
    {"a bar is drawn past its value", "drawn beyond",
     [](frmColor& f) { f.picCol[2].drawBox(0, 0, 150, 255, false); }},
    {"the RGB copy text is stale", "CopyText(0)", [](frmColor& f) { f.CopyText[0] = u"RGB(0,0,1)"; }},
    {"a copy label shows another text", "lblCopy(2) shows",
     [](frmColor& f) { f.lblCopy[2].setCaption(u"#000001"); }},
    {"a copy label stays pressed", "lblCopy(1) colours",
     [](frmColor& f) {
         // The default Moment has pressedCopy -1, so exchanged colours count as damage here.
         int16_t i = 1;
         f.FlipCopy(i);
     }},
    {"system mode without a system entry", "SysMode",
     [](frmColor& f) {
         // The list still stands at entry 0, which requires SysMode to be off.
         f.SysMode = true;
         f.SysCode = u"&H80000000";
     }},
    {"the swatch shows another colour", "swatch", [](frmColor& f) { f.picLook.setBackColor(0x00010101); }},
    {"the sample target shows another colour", "sample back",
     [](frmColor& f) { f.txtLook.setBackColor(0x00FFFFFF); }},
    {"the target's stored text is stale", "BackStr", [](frmColor& f) { f.BackStr = u"&H00FFFFFF"; }},
    {"the other stored text is unreadable", "ForeStr", [](frmColor& f) { f.ForeStr = u"RGB(1,2,3)"; }},
    {"Kosa out of range", "Kosa is", [](frmColor& f) { f.Pal->Kosa = 256; }},
    {"the palette bar names another channel", "bar look",
     [](frmColor& f) { f.Pal->lblBar.setCaption(u"Green"); }},
    {"sync on with a stale Kosa", "sync is on",
     [](frmColor& f) {
         // The sync rule applies only with the menu item checked and chkRefresh at 1. Showing the
         // palette keeps the visibility rules satisfied, and clearing onClick keeps the tick from
         // running its handler; Kosa 5 then differs from the fixed channel's 0.
         f.mnuVisPal.setChecked(true);
         f.Pal->show();
         f.Pal->chkRefresh.onClick = nullptr;
         f.Pal->chkRefresh.setValue(1);
         f.Pal->Kosa = 5;
     }},
    {"the palette shown while unchecked", "unchecked", [](frmColor& f) { f.Pal->show(); }},
    {"the deletion dialog left shown", "dialog", [](frmColor& f) { f.Del->show(); }},
    {"a favourite in one menu only", "mnuFavDelList(1) is missing",
     [](frmColor& f) {
         f.Kaz = 1;
         f.mnuFavSelList.load(1);
     }},
    {"the placeholder hidden with no favourite", "mnuFavDelList(0) visible",
     [](frmColor& f) { f.mnuFavDelList[0].setVisible(false); }},
    {"favourite captions differ", "differs between the menus",
     [](frmColor& f) {
         // Both menus get a visible item 1 and a hidden placeholder, as Kaz 1 demands, so only the
         // captions disagree.
         f.Kaz = 1;
         for (auto* m : {&f.mnuFavSelList, &f.mnuFavDelList}) {
             m->load(1);
             (*m)[0].setVisible(false);
             (*m)[1].setVisible(true);
         }
         f.mnuFavSelList[1].setCaption(u"RGB(1,1,1)");
         f.mnuFavDelList[1].setCaption(u"RGB(2,2,2)");
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, CheckerSeesDamage, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             // GoogleTest accepts no spaces or punctuation in a test name and
                             // needs each to be unique: "Kosa out of range" becomes
                             // "Kosa_out_of_range".
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c)
                                 n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return n;
                         });

TEST_F(AppFixture, FieldCheckSeesAStaleRender) {
    f->mnuVisPal.userClick();  // renders the field
    ASSERT_TRUE(reliability::fieldProblems(pal()).empty());
    // fieldProblems computes the wanted pixels from the present Kosa, while the image still holds
    // the earlier render.
    pal().Kosa = 200;  // changed without a render
    EXPECT_FALSE(reliability::fieldProblems(pal()).empty());
}

}  // namespace
