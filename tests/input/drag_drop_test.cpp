// Drag and drop on the whole program without a display: what a drag out of a copy label
// or the swatch carries, what a drop onto the main window does, and the colour's bytes.
#include <gtest/gtest.h>

#include "about/frmAbout.h"
#include "color/colortext.h"
#include "support/app_fixture.h"
#include "support/describe.h"

namespace {

const std::u16string kMessage = u"対応している形式ではありません。";
constexpr forms::Colour kOrange = 0x000080FF;  // 255, 128, 0

class DragDrop : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        f->GetPic(PackColor(255, 128, 0));
    }
    // The view's part: a press on the control, a move past the drag distance, the drag.
    std::optional<forms::DragData> drag(forms::Control& c) {
        c.userPointer(forms::MouseAct::Press, 1, 0, 3, 3);
        return c.userDragStart();
    }
    std::array<int16_t, 3> channels() const { return f->Col; }
};

// Each source with its text, in ordinary and in system-colour mode; every drag carries
// the current colour as well, a system colour resolved.
TEST_F(DragDrop, ADragCarriesTheLabelsTextOrTheSwatchsCodeWithTheColour) {
    struct Row {
        const char* source;
        bool system;
        std::u16string text;
    };
    const Row rows[] = {
        {"lblCopy(0)", false, u"RGB(255,128,0)"}, {"lblCopy(1)", false, u"&H000080FF"},
        {"lblCopy(2)", false, u"#FF8000"},        {"picLook", false, u"&H000080FF"},
        {"lblCopy(1)", true, u"&H8000000F"},      {"picLook", true, u"&H8000000F"},
        {"lblCopy(2)", true, u"#C0C0C0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source + std::string(r.system ? " in system-colour mode" : ""));
        f->cmbSys.setListIndex(r.system ? 16 : 0);  // 16: the button face, classic grey
        if (!r.system) f->GetPic(kOrange);
        forms::Control& c = std::string(r.source) == "picLook"
                                ? static_cast<forms::Control&>(f->picLook)
                                : f->lblCopy[static_cast<size_t>(r.source[8] - '0')];
        const auto d = drag(c);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->text, r.text);
        EXPECT_EQ(d->colour, r.system ? forms::Colour{0x00C0C0C0} : kOrange);
        c.userDragEnd(1, 0);
    }
    // No other control starts a drag.
    EXPECT_FALSE(drag(f->cmdPaste));
    EXPECT_FALSE(drag(f->lblCol[0]));
}

// The press on a copy label is its copy, whatever follows; the drag's end lets it go
// as a release does. A drag from the swatch is no click on it: the system colour stays.
TEST_F(DragDrop, APressThatBecomesADragStillCopiesAndADragIsNoClick) {
    forms::Label& l = f->lblCopy[2];
    ASSERT_TRUE(drag(l));
    EXPECT_EQ(plat.clipText, u"#FF8000");
    EXPECT_EQ(l.backColor(), 0x00FFFFC0);  // pressed look while held
    l.userDragEnd(1, 0);
    EXPECT_EQ(l.backColor(), 0x00000000);
    EXPECT_EQ(l.foreColor(), 0x00FFFFC0);

    f->cmbSys.setListIndex(16);
    ASSERT_TRUE(drag(f->picLook));
    f->picLook.userDragEnd(1, 0);
    EXPECT_EQ(f->cmbSys.listIndex(), 16);
    EXPECT_TRUE(f->SysMode);
    // A press and release without a drag is still the click that leaves the mode.
    f->picLook.userPointer(forms::MouseAct::Press, 1, 0, 3, 3);
    f->picLook.userPointer(forms::MouseAct::Release, 1, 0, 3, 3);
    EXPECT_EQ(f->cmbSys.listIndex(), 0);
}

// A drop is a paste of its text; a colour alone is pasted in its HTML form; a text the
// paste cannot read gives the paste's message and leaves the colour.
TEST_F(DragDrop, ADropPastesItsTextOrElseItsColour) {
    struct Row {
        forms::DragData data;
        std::array<int16_t, 3> rgb;
        int list;
        bool message;
    };
    const Row rows[] = {
        {{u"#0A141E", std::nullopt}, {10, 20, 30}, 0, false},
        {{u"  rgb(1,2,3)  ", std::nullopt}, {1, 2, 3}, 0, false},
        {{u"QBColor(12)", std::nullopt}, {255, 0, 0}, 0, false},
        {{u"&H80000005", std::nullopt}, {255, 255, 255}, 6, false},  // a system code: its mode
        {{std::nullopt, 0x001E140A}, {10, 20, 30}, 0, false},
        {{u"#010203", 0x00FFFFFF}, {1, 2, 3}, 0, false},  // the text wins
        {{u"vbOrange", std::nullopt}, {255, 128, 0}, 0, true},
        {{u"vbOrange", 0x00FFFFFF}, {255, 128, 0}, 0, true},
        {{u"", std::nullopt}, {255, 128, 0}, 0, true},
        {{u"#FF8000\r\n", std::nullopt}, {255, 128, 0}, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.data.text ? testing_support::describe(*r.data.text) : "(colour only)");
        f->cmbSys.setListIndex(0);
        f->GetPic(kOrange);
        plat.messages.clear();
        EXPECT_TRUE(f->takesDrop(r.data));
        EXPECT_TRUE(f->userDrop(r.data));
        EXPECT_EQ(channels(), r.rgb);
        EXPECT_EQ(f->cmbSys.listIndex(), r.list);
        ASSERT_EQ(plat.messages.size(), r.message ? 1u : 0u);
        if (r.message) {
            EXPECT_EQ(plat.messages[0].text, kMessage);
        }
    }
}

// Nothing a drop could use, or a window that takes no input (the window "バージョン
//情報" is up): the drop is refused and nothing changes.
TEST_F(DragDrop, ADropIsRefusedWithNothingToPasteOrWhileAModalWindowIsUp) {
    EXPECT_FALSE(f->takesDrop({}));
    EXPECT_FALSE(f->userDrop({}));
    bool refused = false;
    plat.onModal = [&](forms::Form& about) {
        refused = !f->takesDrop({u"#000000", std::nullopt}) && !f->userDrop({u"#000000", std::nullopt});
        about.userClose();
    };
    f->mnuHelpAbout.userClick();
    EXPECT_TRUE(refused);
    EXPECT_EQ(channels(), (std::array<int16_t, 3>{255, 128, 0}));
    EXPECT_TRUE(plat.messages.empty());
    // The palette window takes no drop of its own.
    EXPECT_FALSE(pal().takesDrop({u"#000000", std::nullopt}));
}

// application/x-color: four 16-bit values in the machine's byte order, each channel
// c as c * 257 and alpha opaque; read back to the nearest 8-bit value.
TEST(XColour, BytesAreFourSixteenBitChannelsAndReadBackToTheNearest) {
    const std::string orange = forms::dnd::colourBytes(kOrange);
    const uint16_t expected[4] = {0xFFFF, 0x8080, 0x0000, 0xFFFF};
    ASSERT_EQ(orange.size(), 8u);
    EXPECT_EQ(orange, std::string(reinterpret_cast<const char*>(expected), 8));
    for (int c = 0; c < 256; ++c) {
        const forms::Colour col = c | (255 - c) << 8 | (c ^ 0x5A) << 16;
        EXPECT_EQ(forms::dnd::colourOfBytes(forms::dnd::colourBytes(col)), col) << c;
    }
    auto of = [](uint16_t r) {
        const uint16_t v[4] = {r, 0, 0, 0};
        return forms::dnd::colourOfBytes(std::string(reinterpret_cast<const char*>(v), 8));
    };
    EXPECT_EQ(of(128), 0);  // below half of 257
    EXPECT_EQ(of(129), 1);
    EXPECT_EQ(of(0xFFFF), 255);
    EXPECT_EQ(forms::dnd::colourOfBytes(orange.substr(0, 6)), std::nullopt);
    EXPECT_EQ(forms::dnd::colourOfBytes(orange + "x"), std::nullopt);
}

}  // namespace
