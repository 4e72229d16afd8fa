// The forms layer's routing of the user's keys and pointer, the same for every view: the
// Tab order and Tab, Shift+Tab and Ctrl+Tab from every kind of control; which control
// takes Enter, Esc and the arrows; a label pressed from the keyboard; the pointer in
// each control's scale, with a double-click a press like any other; a menu's refresh
// as it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/headless.h"

namespace {

namespace key = forms::key;

// A small window with one control of each kind that takes the focus, laid out like a
// real one: a box of several lines in a frame, an option group in another, a one-line
// box, a list, a pressable label before a button in a frame of their own, a picture box
// that is a tab stop and one that is not, and the window's default and cancel buttons.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        forms::setPlatform(&plat);
        fraText.create(form, nullptr, "fraText", {0, 0, 3000, 900});
        notes.create(form, &fraText, "notes", {60, 200, 2800, 600});
        notes.multiLine = true;
        fraOpt.create(form, nullptr, "fraOpt", {3000, 0, 1500, 900});
        for (int i = 0; i < 3; ++i) {
            opt[i].create(form, &fraOpt, "opt" + std::to_string(i), {60, 200 + 200 * i, 1200, 180});
            opt[i].onClick = [this, i] { log.push_back("opt" + std::to_string(i)); };
        }
        opt[0].setValue(true);
        log.clear();
        line.create(form, nullptr, "line", {0, 1000, 1000, 270});
        list.create(form, nullptr, "list", {1100, 1000, 1500, 300});
        list.addItem(u"a");
        list.addItem(u"b");
        fraCopy.create(form, nullptr, "fraCopy", {0, 1400, 3000, 600});
        copy.create(form, &fraCopy, "copy", {60, 200, 1500, 255});
        copy.keyboardPress = true;
        copy.onMouseDown = [this](int16_t b, int16_t, float, float) {
            log.push_back("down " + std::to_string(b));
        };
        copy.onMouseUp = [this](int16_t b, int16_t, float, float) {
            log.push_back("up " + std::to_string(b));
        };
        paste.create(form, &fraCopy, "paste", {1600, 200, 345, 255});
        paste.onClick = [this] { log.push_back("paste"); };
        field.create(form, nullptr, "field", {0, 2100, 1905, 1905});
        field.tabStop = true;
        field.scale = forms::PictureBox::Scale::Pixels;
        swatch.create(form, nullptr, "swatch", {2000, 2100, 495, 315});
        ok.create(form, nullptr, "ok", {3000, 2100, 800, 400});
        ok.onClick = [this] { log.push_back("ok"); };
        cancel.create(form, nullptr, "cancel", {3000, 2600, 800, 400});
        cancel.onClick = [this] { log.push_back("cancel"); };
        form.show();
    }
    void TearDown() override { forms::setPlatform(nullptr); }

    std::string focus() const { return form.focused() ? form.focused()->name() : "none"; }
    // Presses and lets go a key with the shift state; true when the layer used the press.
    bool press(int16_t k, int16_t shift = 0) {
        const bool used = form.userKeyDown(k, shift);
        form.userKeyUp(k, shift);
        return used;
    }

public:  // for the table rows' actions
    forms::HeadlessPlatform plat;
    forms::Form form;
    forms::Frame fraText, fraOpt, fraCopy;
    forms::TextBox notes, line;
    forms::OptionButton opt[3];
    forms::ComboBox list;
    forms::Label copy;
    forms::CommandButton paste, ok, cancel;
    forms::PictureBox field, swatch;
    std::vector<std::string> log;
};

std::vector<std::string> names(const std::vector<forms::Control*>& cs) {
    std::vector<std::string> out;
    for (const forms::Control* c : cs) out.push_back(c->name());
    return out;
}

TEST_F(KeyboardTest, TabVisitsEveryStopInOrderAndShiftTabGoesBackFromEveryKind) {
    const std::vector<std::string> order = {"notes", "opt0", "opt1",  "opt2", "line",  "list",
                                            "paste", "copy", "field", "ok",   "cancel"};
    EXPECT_EQ(names(form.tabOrder()), order);
    const size_t n = order.size();
    for (const int16_t shift : {int16_t{0}, key::Ctrl}) {
        SCOPED_TRACE(shift);
        // From every stop, the multi-line box and the label included, the next one and back.
        for (size_t i = 0; i < n; ++i) {
            form.userFocus(form.tabOrder()[i]);
            EXPECT_TRUE(press(key::Tab, shift));
            EXPECT_EQ(focus(), order[(i + 1) % n]) << "Tab from " << order[i];
            EXPECT_TRUE(press(key::Tab, static_cast<int16_t>(shift | key::Shift)));
            EXPECT_EQ(focus(), order[i]) << "Shift+Tab back to " << order[i];
        }
    }
}

// A one-line box reached by Tab has its text selected, so that typing replaces it; a
// box of several lines keeps its caret.
TEST_F(KeyboardTest, TabIntoAOneLineBoxSelectsItsText) {
    line.setText(u"128");
    notes.setText(u"two\r\nlines");
    notes.setSelStart(4);
    form.userFocus(&list);
    press(key::Tab, key::Shift);
    EXPECT_EQ(focus(), "line");
    EXPECT_EQ(line.selStart(), 0);
    EXPECT_EQ(line.selLength(), 3);
    form.userFocus(&opt[0]);
    press(key::Tab, key::Shift);
    EXPECT_EQ(focus(), "notes");
    EXPECT_EQ(notes.selStart(), 4);
    EXPECT_EQ(notes.selLength(), 0);
}

TEST_F(KeyboardTest, TabPassesOverWhatCannotTakeTheFocusNow) {
    line.setVisible(false);
    list.setEnabled(false);
    fraOpt.setEnabled(false);  // its options with it
    form.userFocus(&notes);
    std::vector<std::string> visited;
    for (int i = 0; i < 6; ++i) {
        press(key::Tab);
        visited.push_back(focus());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"paste", "copy", "field", "ok", "cancel", "notes"}));
    // A key that the window does not take while another window is modal.
    forms::Form dialog;
    plat.onModal = [&](forms::Form& d) {
        EXPECT_FALSE(form.userKeyDown(key::Tab, 0));
        d.hide();
    };
    dialog.showModal();
    EXPECT_EQ(focus(), "notes");
}

// Which control takes Enter and Esc: the focused button, else the window's default or
// cancel button; a text box only when the window has no such button; a dropped-down list
// always. Not taken means the control's own handling applies.
TEST_F(KeyboardTest, EnterAndEscGoWhereTheFocusAndTheButtonsSay) {
    struct Row {
        forms::Control* focused;
        bool buttons;   // the window has a default and a cancel button
        bool listDown;  // the list is dropped down
        int16_t k;
        bool used;
        std::vector<std::string> log;
    } rows[] = {
        {&paste, true, false, key::Enter, true, {"paste"}}, {&opt[1], true, false, key::Enter, true, {"ok"}},
        {&line, true, false, key::Enter, true, {"ok"}},     {&notes, true, false, key::Enter, true, {"ok"}},
        {&line, false, false, key::Enter, false, {}},       {&notes, false, false, key::Enter, false, {}},
        {&list, true, false, key::Enter, true, {"ok"}},     {&list, true, true, key::Enter, false, {}},
        {&paste, true, false, key::Esc, true, {"cancel"}},  {&line, true, false, key::Esc, true, {"cancel"}},
        {&notes, false, false, key::Esc, false, {}},        {&list, true, true, key::Esc, false, {}},
        {&list, false, false, key::Esc, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.focused->name() + " " + std::to_string(r.k) + (r.buttons ? " with buttons" : "") +
                     (r.listDown ? " list down" : ""));
        ok.isDefault = r.buttons;
        cancel.isCancel = r.buttons;
        list.userShowList(r.listDown);
        form.userFocus(r.focused);
        log.clear();
        EXPECT_EQ(press(r.k), r.used);
        EXPECT_EQ(log, r.log);
        list.userShowList(false);
    }
}

TEST_F(KeyboardTest, ArrowsSelectWithinAnOptionGroupAndWrap) {
    opt[1].setEnabled(false);
    form.userFocus(&opt[0]);
    const struct {
        int16_t k;
        const char* focused;
    } steps[] = {{key::Down, "opt2"}, {key::Right, "opt0"}, {key::Up, "opt2"}, {key::Left, "opt0"}};
    for (const auto& s : steps) {
        EXPECT_TRUE(press(s.k));
        EXPECT_EQ(focus(), s.focused);
        EXPECT_EQ(log.back(), s.focused);  // selected, its Click run
        EXPECT_TRUE(static_cast<forms::OptionButton*>(form.focused())->value());
    }
    // In a text box the arrows are the box's own; from a button they move the focus.
    form.userFocus(&line);
    EXPECT_FALSE(press(key::Down));
    form.userFocus(&ok);
    EXPECT_TRUE(press(key::Right));
    EXPECT_EQ(focus(), "cancel");
    EXPECT_TRUE(press(key::Left));
    EXPECT_EQ(focus(), "ok");
}

// The focused control's KeyDown has every key but Tab first; a key it uses goes no
// further. A picture box that is a tab stop gets its keys the same way.
TEST_F(KeyboardTest, TheFocusedControlsKeyDownHasTheKeyFirst) {
    std::vector<int> seen;
    field.onKeyDown = [&](int16_t& k, int16_t) {
        seen.push_back(k);
        if (k == key::Left || k == key::Enter) k = 0;
    };
    ok.isDefault = true;
    form.userFocus(&field);
    EXPECT_TRUE(press(key::Left));
    EXPECT_TRUE(press(key::Enter));
    EXPECT_FALSE(press(key::Home));
    EXPECT_TRUE(log.empty()) << "Enter reached the default button";
    EXPECT_TRUE(press(key::Tab));
    EXPECT_EQ(seen, (std::vector<int>{key::Left, key::Enter, key::Home}));
    EXPECT_EQ(focus(), "ok");
}

// Alt with a caption's access key: a label's gives the focus to the next control after
// it that takes the focus (its text selected, as Tab would), a button's presses it, an
// option's selects it; "&&" is a plain "&", a label that shows "&" as it is has none, a
// hidden control's key does nothing, and a key no caption marks is left to the menus.
TEST_F(KeyboardTest, AltWithAnAccessKeyUsesItsControl) {
    forms::Label name, plain, ghost;
    name.create(form, nullptr, "name", {0, 4100, 600, 195});
    name.setCaption(u"名前(&N)");
    forms::TextBox box;
    box.create(form, nullptr, "box", {700, 4100, 600, 270});
    box.setText(u"abc");
    plain.create(form, nullptr, "plain", {0, 4400, 600, 195});
    plain.setCaption(u"&H00FF");
    plain.mnemonic = false;
    ghost.create(form, nullptr, "ghost", {0, 4700, 600, 195});
    ghost.setCaption(u"R&&&D");  // "R&D" with D marked
    ghost.setVisible(false);
    paste.setCaption(u"貼り付け(&P)");
    opt[2].setCaption(u"&third");  // a caption's letter in either case
    ok.setCaption(u"A && B");

    EXPECT_TRUE(press('N', key::Alt));
    EXPECT_EQ(focus(), "box");
    EXPECT_EQ(box.selLength(), 3);
    EXPECT_TRUE(press('P', key::Alt));
    EXPECT_EQ(log, (std::vector<std::string>{"paste"}));
    EXPECT_EQ(focus(), "paste");
    EXPECT_TRUE(press('T', key::Alt));
    EXPECT_TRUE(opt[2].value());
    EXPECT_EQ(focus(), "opt2");
    EXPECT_TRUE(press('D', key::Alt));  // the hidden label's: nothing
    EXPECT_EQ(focus(), "opt2");
    EXPECT_FALSE(press('H', key::Alt));  // shown as is: no access key
    EXPECT_FALSE(press('B', key::Alt));  // "&&" marks nothing
    EXPECT_FALSE(press('N'));            // without Alt a letter is a letter
    EXPECT_FALSE(press('N', key::Alt | key::Ctrl));
    EXPECT_EQ(form.accessKeyControl(u'n'), &name);
    EXPECT_EQ(form.accessKeyControl(u'Z'), nullptr);
}

// A control's colours tell a watcher of every real change, and only then.
TEST_F(KeyboardTest, ColourChangesAreToldOnlyWhenReal) {
    int told = 0;
    line.onColorChange = [&] { ++told; };
    swatch.onColorChange = [&] { ++told; };
    line.setForeColor(0x123456);
    line.setForeColor(0x123456);
    line.setBackColor(0x00FF00);
    swatch.setBackColor(0x000080);
    swatch.setBackColor(0x000080);  // a picture box repaints, but nothing changed
    EXPECT_EQ(told, 3);
}

// Space or Enter on a pressable label is a left press held as long as the key: its
// repeats are no presses, and Tab or a focus lost while it is down lets it go.
TEST_F(KeyboardTest, SpaceOrEnterOnALabelIsAPressHeldWithTheKey) {
    const struct {
        const char* name;
        std::vector<std::string> expected;
        void (*act)(KeyboardTest&);
    } rows[] = {
        {"Space",
         {"down 1", "up 1"},
         [](KeyboardTest& t) {
             t.form.userKeyDown(key::Space, 0);
             t.form.userKeyDown(key::Space, 0, true);
             t.form.userKeyDown(key::Space, 0, true);
             t.form.userKeyUp(key::Space, 0);
             t.form.userKeyUp(key::Space, 0);
         }},
        {"Enter, with a default button",
         {"down 1", "up 1"},
         [](KeyboardTest& t) {
             t.ok.isDefault = true;
             t.form.userKeyDown(key::Enter, 0);
             t.form.userKeyUp(key::Enter, 0);
         }},
        {"Tab while held",
         {"down 1", "up 1"},
         [](KeyboardTest& t) {
             t.form.userKeyDown(key::Space, 0);
             t.form.userKeyDown(key::Tab, 0);
             t.form.userKeyUp(key::Space, 0);
         }},
        {"the window loses the focus",
         {"down 1", "up 1"},
         [](KeyboardTest& t) {
             t.form.userKeyDown(key::Space, 0);
             t.form.userFocus(nullptr);
             t.form.userKeyUp(key::Space, 0);
         }},
        {"Ctrl+Space is no press",
         {},
         [](KeyboardTest& t) {
             t.form.userKeyDown(key::Space, key::Ctrl);
             t.form.userKeyUp(key::Space, key::Ctrl);
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ok.isDefault = false;
        form.userFocus(&copy);
        log.clear();
        r.act(*this);
        EXPECT_EQ(log, r.expected);
    }
}

// A view reports the pointer in pixels; the layer gives each control its own scale and
// takes a left release inside the control as a Click. A double-click is two presses and
// two releases, whatever the button.
TEST_F(KeyboardTest, ThePointerIsInTheControlsScaleAndADoubleClickIsTwoPresses) {
    forms::Label onField;
    onField.create(form, &field, "onField", {0, 0, 1905, 1905});
    std::vector<std::string> seen;
    auto record = [&](const char* what) {
        return [&seen, what](int16_t b, int16_t, float x, float y) {
            seen.push_back(std::string(what) + " " + std::to_string(b) + " " +
                           std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
        };
    };
    for (forms::Control* c : {static_cast<forms::Control*>(&swatch), static_cast<forms::Control*>(&field),
                              static_cast<forms::Control*>(&onField)}) {
        c->onMouseDown = record("down");
        c->onMouseUp = record("up");
        c->onMouseMove = record("move");
        c->onClick = [&seen] { seen.push_back("click"); };
    }
    using A = forms::MouseAct;
    swatch.userPointer(A::Press, 2, 0, 10, 4);
    swatch.userPointer(A::Release, 2, 0, 10, 4);
    swatch.userPointer(A::Press, 2, 0, 10, 4);  // the double-click's second press
    swatch.userPointer(A::Move, 2, 0, 11, 4);
    swatch.userPointer(A::Release, 2, 0, 11, 4);
    swatch.userPointer(A::Press, 1, 0, 32.5, 0);
    swatch.userPointer(A::Release, 1, 0, 32.5, 0);  // inside (33 pixels wide): a Click
    swatch.userPointer(A::Press, 1, 0, 40, 0);
    swatch.userPointer(A::Release, 1, 0, 40, 0);  // outside: none
    EXPECT_EQ(seen, (std::vector<std::string>{"down 2 150,60", "up 2 150,60", "down 2 150,60",
                                              "move 2 165,60", "up 2 165,60", "down 1 487,0", "up 1 487,0",
                                              "click", "down 1 600,0", "up 1 600,0"}));
    seen.clear();
    field.userPointer(A::Press, 4, 0, 10, 4);
    onField.userPointer(A::Release, 4, 0, 10, 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 4 10,4", "up 4 10,4"}));
    EXPECT_EQ(line.pointerScale(), 15.0);
}

TEST_F(KeyboardTest, OpeningAMenuRefreshesItFirstButNotUnderAModalWindow) {
    forms::MenuItem menu, a, b;
    menu.add(a);
    menu.add(b);
    int popups = 0;
    menu.onPopup = [&] {
        ++popups;
        a.setCaption(u"fresh");
    };
    const auto& shown = menu.userOpen();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].item->caption(), u"fresh");
    EXPECT_EQ(popups, 1);
    forms::Form dialog;
    plat.onModal = [&](forms::Form& d) {
        menu.userOpen();
        d.hide();
    };
    dialog.showModal();
    EXPECT_EQ(popups, 1);
}

}  // namespace
