// The forms layer's event semantics that the program is written against: events run
// inside the statement that caused them, and only on a real change.
#include "forms/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "forms/headless.h"

using forms::Failure;

namespace {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override { forms::setPlatform(&plat); }
    void TearDown() override { forms::setPlatform(nullptr); }

    forms::HeadlessPlatform plat;
    forms::Form form;
};

TEST_F(FormsTest, TextChangeRunsInsideTheWriteAndOnlyOnAChange) {
    forms::TextBox box;
    box.create(form, nullptr, "box", {0, 0, 300, 300});
    box.setText(u"0");
    std::vector<std::string> log;
    int depth = 0;
    box.onChange = [&] {
        ++depth;
        log.push_back("enter " + std::to_string(depth) + " " +
                      std::string(box.text().begin(), box.text().end()));
        // Like the update cycle: a two-character text loses its first character.
        if (box.text().size() == 2) box.setText(box.text().substr(1));
        log.push_back("leave " + std::to_string(depth));
        --depth;
    };

    box.setText(u"0");  // same text: nothing runs
    EXPECT_TRUE(log.empty());

    box.setText(u"05");
    log.push_back("after");
    EXPECT_EQ(log, (std::vector<std::string>{"enter 1 05", "enter 2 5", "leave 2", "leave 1", "after"}));
    EXPECT_EQ(box.text(), u"5");
}

TEST_F(FormsTest, RefusedTextLeavesTheBoxAndRunsNothing) {
    forms::TextBox box;
    box.create(form, nullptr, "box", {0, 0, 300, 300});
    box.setText(u"12");
    box.accepts = [](const std::u16string& t) { return t.find(u'-') == std::u16string::npos; };
    int changes = 0;
    box.onChange = [&] { ++changes; };

    EXPECT_THROW(box.setText(u"-1"), Failure);
    EXPECT_EQ(box.text(), u"12");
    EXPECT_EQ(changes, 0);

    // The user's own paste is filtered too, with a beep and no failure.
    form.show();
    EXPECT_FALSE(box.userEdit(u"-12", 1));
    EXPECT_EQ(box.text(), u"12");
    EXPECT_EQ(plat.beeps, 1);
    EXPECT_EQ(changes, 0);
}

TEST_F(FormsTest, KeyPressComesBeforeTheCharacterAndCanDiscardIt) {
    forms::TextBox box;
    box.create(form, nullptr, "box", {0, 0, 300, 300});
    box.maxLength = 3;
    form.show();
    std::vector<std::u16string> seen;  // the text as KeyPress saw it
    box.onKeyPress = [&](int16_t& c) {
        seen.push_back(box.text());
        if (c == u'x') c = 0;
    };

    box.userType(u'1');
    box.userType(u'x');
    box.userType(u'2');
    EXPECT_EQ(box.text(), u"12");
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"", u"1", u"1"}));
    EXPECT_EQ(box.selStart(), 2);

    box.userType(u'3');
    box.userType(u'4');  // over the limit of three typed characters
    EXPECT_EQ(box.text(), u"123");
    EXPECT_EQ(plat.beeps, 1);

    box.userType(8);  // Backspace deletes before the caret
    EXPECT_EQ(box.text(), u"12");
    box.setSelStart(0);
    box.userType(u'9');
    EXPECT_EQ(box.text(), u"912");
    EXPECT_EQ(box.selStart(), 1);
}

TEST_F(FormsTest, ListClickRunsInsideTheSelectionAndOnlyOnAChange) {
    forms::ComboBox list;
    list.create(form, nullptr, "list", {0, 0, 300, 300});
    for (auto t : {u"a", u"b", u"c"}) list.addItem(t);
    std::vector<int> clicks;
    list.onClick = [&] { clicks.push_back(list.listIndex()); };

    EXPECT_EQ(list.listIndex(), -1);
    list.setListIndex(0);
    list.setListIndex(0);
    list.setListIndex(2);
    EXPECT_EQ(clicks, (std::vector<int>{0, 2}));

    EXPECT_THROW(list.setListIndex(3), Failure);
    EXPECT_EQ(list.listIndex(), 2);
}

TEST_F(FormsTest, OptionButtonsOfAContainerExcludeEachOther) {
    forms::Frame left, right;
    left.create(form, nullptr, "left", {0, 0, 100, 100});
    right.create(form, nullptr, "right", {0, 0, 100, 100});
    forms::OptionButton a, b, c;
    a.create(form, &left, "a", {});
    b.create(form, &left, "b", {});
    c.create(form, &right, "c", {});
    std::vector<std::string> clicks;
    a.onClick = [&] { clicks.push_back("a"); };
    b.onClick = [&] { clicks.push_back("b"); };
    c.onClick = [&] { clicks.push_back("c"); };

    a.setValue(true);
    c.setValue(true);
    b.setValue(true);
    b.setValue(true);  // already selected: nothing
    EXPECT_EQ(clicks, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_FALSE(a.value());
    EXPECT_TRUE(b.value());
    EXPECT_TRUE(c.value());  // another container's group is untouched
}

TEST_F(FormsTest, NewMenuItemsTakeOverItemZerosProperties) {
    forms::MenuArray list;
    list[0].setCaption(u"キャンセル(&C)");
    list.load(1);
    EXPECT_EQ(list[1].caption(), u"キャンセル(&C)");
    EXPECT_TRUE(list[1].visible());

    list[0].setVisible(false);
    list.load(2);
    EXPECT_FALSE(list[2].visible());  // hidden while item 0 is hidden

    EXPECT_THROW(list.load(2), Failure);
    EXPECT_THROW(list.load(0), Failure);
    EXPECT_THROW(list.unload(0), Failure);
    EXPECT_THROW(list.load(32768), Failure);

    list.unload(2);
    EXPECT_EQ(list.size(), 2);
    EXPECT_FALSE(list.exists(2));
    EXPECT_THROW(list.unload(2), Failure);

    std::vector<int16_t> clicked;
    list.onClick = [&](int16_t i) { clicked.push_back(i); };
    list.userClick(1);
    list.userClick(2);  // gone
    EXPECT_EQ(clicked, (std::vector<int16_t>{1}));
}

// The array keeps its items as rows: captions read and written by index stay right as
// they grow, shrink and move (the text is packed again now and then), an item asked for
// as an object takes its row's state and keeps it, and the array's view hears of every
// change, by index or through such an object.
TEST_F(FormsTest, MenuArrayItemsReadAndChangeByIndexAndAsObjects) {
    struct Count final : forms::View {
        void changed(forms::Prop p) override { props.push_back(p); }
        std::vector<forms::Prop> props;
    } seen;
    forms::MenuArray list;
    list.setName("list");
    list[0].setCaption(u"-");
    list.attachView(&seen);
    std::vector<std::u16string> want{u"-"};
    for (int i = 1; i <= 3000; ++i) {
        want.push_back(u"RGB(" + std::u16string(static_cast<size_t>(i % 7), u'9') + u")");
        list.load(i, want.back());
    }
    EXPECT_TRUE(list.isSeparator(0));
    EXPECT_EQ(seen.props.size(), 3000u);
    EXPECT_EQ(seen.props.back(), forms::Prop::Items);
    // Deleting item 1 as the program does: every caption moves down one, most of them
    // into a shorter or longer place; the longer ones fill the text until it is packed.
    for (int round = 0; round < 3; ++round) {
        for (int i = 1; i + 1 < list.size(); ++i) list.setCaption(i, list.caption(i + 1));
        list.unload(list.size() - 1);
        want.erase(want.begin() + 1);
    }
    ASSERT_EQ(list.size(), static_cast<int>(want.size()));
    for (int i = 0; i < list.size(); ++i) ASSERT_EQ(list.caption(i), want[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(list.caption(2), want[2]);  // read again: nothing else moved

    seen.props.clear();
    list.setCaption(5, want[5]);  // unchanged: nothing is told
    list.setVisible(5, true);
    EXPECT_TRUE(seen.props.empty());
    forms::MenuItem& five = list[5];
    EXPECT_EQ(five.caption(), want[5]);
    EXPECT_EQ(five.name(), "list(5)");
    EXPECT_TRUE(five.visible());
    five.setCaption(u"RGB(1,2,3)");
    list.setVisible(5, false);  // by index, into the object
    EXPECT_FALSE(five.visible());
    EXPECT_EQ(list.caption(5), u"RGB(1,2,3)");
    EXPECT_FALSE(list.visible(5));
    EXPECT_EQ(seen.props, (std::vector<forms::Prop>{forms::Prop::Caption, forms::Prop::Visible}));
    EXPECT_EQ(&list[5], &five);
    EXPECT_EQ(list.caption(6), want[6]);

    // Down to item 0 alone, then grown again from it.
    while (list.size() > 1) list.unload(list.size() - 1);
    list.load(1);
    EXPECT_TRUE(list.isSeparator(1));
    EXPECT_THROW(list.caption(2), Failure);
    EXPECT_THROW(list.setCaption(2, u"x"), Failure);
}

// Many items made at once are the items load(i, caption) makes one by one: their
// captions, item 0's state, room for changes later; the view hears of it once, and a
// call that cannot make them all makes none.
TEST_F(FormsTest, MenuArrayLoadsManyItemsAtOnceAsOneByOne) {
    struct Count final : forms::View {
        void changed(forms::Prop p) override { props.push_back(p); }
        std::vector<forms::Prop> props;
    } seen;
    forms::MenuArray many, single;
    for (forms::MenuArray* a : {&many, &single}) {
        (*a)[0].setCaption(u"(なし)");
        a->setChecked(0, true);
        a->load(1, u"first");
    }
    std::u16string text;
    std::vector<uint32_t> ends;
    for (int i = 0; i < 500; ++i) {
        text += u"RGB(" + std::u16string(static_cast<size_t>(i % 13), u'5') + u")";
        ends.push_back(static_cast<uint32_t>(text.size()));
    }
    ends.push_back(ends.back());  // an empty caption
    many.attachView(&seen);
    many.loadMany(2, text, ends);
    EXPECT_EQ(seen.props, std::vector<forms::Prop>{forms::Prop::Items});
    uint32_t at = 0;
    for (size_t k = 0; k < ends.size(); ++k) {
        single.load(static_cast<int>(k) + 2, std::u16string_view(text).substr(at, ends[k] - at));
        at = ends[k];
    }
    ASSERT_EQ(many.size(), single.size());
    for (int i = 0; i < many.size(); ++i) {
        ASSERT_EQ(many.caption(i), single.caption(i)) << i;
        ASSERT_EQ(many.checked(i), single.checked(i)) << i;
        ASSERT_EQ(many.visible(i), single.visible(i)) << i;
    }
    many.setCaption(3, u"RGB(255,255,255) longer than before");
    EXPECT_EQ(many.caption(3), u"RGB(255,255,255) longer than before");
    EXPECT_EQ(many.caption(4), single.caption(4));

    // Its own captions, read from its own text, can be loaded again.
    const std::u16string_view own = many.caption(4);
    const std::vector<uint32_t> one{static_cast<uint32_t>(own.size())};
    many.loadMany(many.size(), own, one);
    EXPECT_EQ(many.caption(many.size() - 1), single.caption(4));

    const int size = many.size();
    seen.props.clear();
    const std::vector<uint32_t> two{1, 2}, backwards{2, 1}, pastTheText{1, 9};
    EXPECT_THROW(many.loadMany(size - 1, u"ab", two), Failure);  // the first exists
    EXPECT_THROW(many.loadMany(32767, u"ab", two), Failure);     // the second is past 32767
    EXPECT_THROW(many.loadMany(0, u"ab", two), Failure);
    EXPECT_THROW(many.loadMany(size, u"ab", backwards), Failure);
    EXPECT_THROW(many.loadMany(size, u"ab", pastTheText), Failure);
    EXPECT_EQ(many.size(), size);
    EXPECT_FALSE(many.exists(32767));
    EXPECT_TRUE(seen.props.empty());
    many.loadMany(32766, u"ab", two);  // up to the last index, with a gap before
    EXPECT_EQ(many.caption(32767), u"b");
    EXPECT_FALSE(many.exists(size));
}

// The one-pass listing a view uses for a long array agrees with the items read one by
// one: a destroyed item, one hidden by index, and items that are objects of their own
// (their caption and visibility then live in the object).
TEST_F(FormsTest, MenuArrayShownItemsAreTheVisibleOnesWithTheLongestCaption) {
    forms::MenuArray list;
    list.setName("list");
    for (int i = 1; i <= 6; ++i) list.load(i, u"RGB(" + std::u16string(static_cast<size_t>(i), u'1') + u")");
    list.unload(3);
    list.setVisible(2, false);
    list[4].setCaption(u"a caption longer than every row's");
    list[6].setCaption(u"the longest caption of all, but hidden");
    list[6].setVisible(false);
    std::vector<int> out(static_cast<size_t>(list.size()));
    size_t longest = 99;
    const int n = list.shownItems(out.data(), longest);
    std::vector<int> want;
    size_t wantLongest = 0;
    for (int i = 0; i < list.size(); ++i)
        if (list.exists(i) && list.visible(i)) {
            want.push_back(i);
            wantLongest = std::max(wantLongest, list.caption(i).size());
        }
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, want);
    EXPECT_EQ(want, (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(longest, wantLongest);
    EXPECT_EQ(longest, std::u16string_view(u"a caption longer than every row's").size());
}

TEST_F(FormsTest, AFailureThatNoHandlerTrapsIsAbsorbedWithABeep) {
    forms::CommandButton button;
    button.create(form, nullptr, "button", {});
    form.show();
    int after = 0;
    button.onClick = [&] {
        forms::fail(Failure::Kind::Overflow, "boom");
        ++after;
    };
    button.userClick();
    EXPECT_EQ(plat.beeps, 1);
    EXPECT_EQ(after, 0);
}

TEST_F(FormsTest, FocusFailsWhileTheWindowIsHidden) {
    forms::ComboBox list;
    list.create(form, nullptr, "list", {});
    EXPECT_THROW(list.setFocus(), Failure);
    form.show();
    list.setFocus();
    EXPECT_TRUE(list.hasFocus());
    forms::Label label;
    label.create(form, nullptr, "label", {});
    EXPECT_THROW(label.setFocus(), Failure);  // labels never take the focus
}

TEST_F(FormsTest, ModalShowBlocksUntilHiddenAndOtherFormsTakeNoInput) {
    forms::Form dialog;
    forms::CommandButton ok;
    ok.create(dialog, nullptr, "ok", {});
    ok.onClick = [&] { dialog.hide(); };
    forms::CommandButton mainButton;
    mainButton.create(form, nullptr, "main", {});
    int mainClicks = 0;
    mainButton.onClick = [&] { ++mainClicks; };
    form.show();

    std::vector<std::string> log;
    plat.onModal = [&](forms::Form& shown) {
        log.push_back(&shown == &dialog ? "modal dialog" : "other");
        mainButton.userClick();  // ignored while the dialog is up
        ok.userClick();
    };
    dialog.showModal();
    log.push_back("returned");
    EXPECT_EQ(log, (std::vector<std::string>{"modal dialog", "returned"}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(mainClicks, 0);
    mainButton.userClick();
    EXPECT_EQ(mainClicks, 1);
}

// A new desktop scheme: in each loaded form, in load order, the controls that show a
// system colour are told to repaint and then the form's handler runs; plain colours,
// unloaded forms and a notice that changes no colour get nothing. The model's colours
// stay codes.
TEST_F(FormsTest, ASchemeChangeRepaintsWhatShowsASystemColourThenTellsEachLoadedForm) {
    std::vector<std::string> seen;
    struct Record final : forms::View {
        Record(std::vector<std::string>& to, std::string n) : out(to), name(std::move(n)) {}
        void changed(forms::Prop p) override {
            out.push_back(name + (p == forms::Prop::ForeColor   ? " fore"
                                  : p == forms::Prop::BackColor ? " back"
                                                                : " ?"));
        }
        std::vector<std::string>& out;
        std::string name;
    };
    forms::Form second, unloaded;
    forms::Label text, plain, face;
    forms::TextBox box;
    text.create(form, nullptr, "text", {0, 0, 100, 100});
    plain.create(form, nullptr, "plain", {0, 0, 100, 100});
    box.create(second, nullptr, "box", {0, 0, 100, 100});
    face.create(unloaded, nullptr, "face", {0, 0, 100, 100});
    text.setForeColor(static_cast<forms::Colour>(0x80000008));
    text.setBackColor(0x00FFFFFF);
    plain.setForeColor(0x000000FF);
    plain.setBackColor(0x00FFFFFF);
    box.setForeColor(0x00000000);  // the back colour stays the default, button face
    Record r1(seen, "text"), r2(seen, "plain"), r3(seen, "box"), r4(seen, "face");
    text.attachView(&r1);
    plain.attachView(&r2);
    box.attachView(&r3);
    face.attachView(&r4);
    form.onSysColourChange = [&] { seen.push_back("form"); };
    second.onSysColourChange = [&] { seen.push_back("second"); };
    unloaded.onSysColourChange = [&] { seen.push_back("unloaded"); };
    second.load();
    form.load();
    unloaded.load();
    unloaded.unload();

    forms::Form::userSysColoursChanged();  // nothing changed yet
    EXPECT_TRUE(seen.empty());

    plat.sysColours[8] = 0x00FFFFFF;
    forms::Form::userSysColoursChanged();
    EXPECT_EQ(seen, (std::vector<std::string>{"box back", "second", "text fore", "form"}));
    EXPECT_EQ(text.foreColor(), static_cast<forms::Colour>(0x80000008));
    EXPECT_EQ(forms::resolveColour(text.foreColor()), 0x00FFFFFF);

    seen.clear();
    forms::Form::userSysColoursChanged();  // the same notice again, as every window hears it
    EXPECT_TRUE(seen.empty());
    plat.sysColours[8] = 0;
    forms::Form::userSysColoursChanged();
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(FormsTest, QueryUnloadTellsWhoClosesAndCanRefuse) {
    std::vector<int16_t> reasons;
    form.onQueryUnload = [&](int16_t& cancel, int16_t reason) {
        reasons.push_back(reason);
        if (reason == forms::Form::kByUser) cancel = 1;
    };
    form.show();
    form.userClose();
    EXPECT_TRUE(form.loaded());
    EXPECT_TRUE(form.unload());
    EXPECT_FALSE(form.loaded());
    EXPECT_EQ(reasons, (std::vector<int16_t>{forms::Form::kByUser, forms::Form::kByProgram}));
}

// The end of the session is one more close reason: a handler may refuse it like any
// other, else the form unloads; a modal form shown elsewhere does not hold it up.
TEST_F(FormsTest, TheSessionEndIsACloseForItsOwnReason) {
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        forms::Form main, dialog;
        std::vector<int16_t> reasons;
        main.onQueryUnload = [&](int16_t& cancel, int16_t reason) {
            reasons.push_back(reason);
            if (refuse)
                cancel = 1;
            else
                dialog.unload();
        };
        main.show();
        plat.onModal = [&](forms::Form&) {
            main.userClose();  // refused while the dialog is up
            EXPECT_EQ(main.userEndSession(), !refuse);
        };
        dialog.showModal();
        EXPECT_EQ(reasons, std::vector<int16_t>{forms::Form::kBySession});
        EXPECT_EQ(main.loaded(), refuse);
        EXPECT_EQ(dialog.loaded(), refuse);
        if (refuse) main.onQueryUnload = nullptr;
    }
}

// A close asked for again from inside QueryUnload (the quit command run by a handler
// of the shut-down, a session end during a close) is the close under way: the handler
// runs once and the form unloads once.
TEST_F(FormsTest, QueryUnloadRunsOnceWhenTheCloseIsAskedForAgainInsideIt) {
    const struct {
        const char* name;
        void (*again)(forms::Form&);
    } rows[] = {{"unload", [](forms::Form& f) { f.unload(); }},
                {"close box", [](forms::Form& f) { f.userClose(); }},
                {"session end", [](forms::Form& f) { f.userEndSession(); }}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        forms::Form w;
        int runs = 0;
        w.onQueryUnload = [&](int16_t&, int16_t) {
            ++runs;
            r.again(w);
        };
        w.show();
        EXPECT_TRUE(w.userEndSession());
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(w.loaded());
    }
}

TEST_F(FormsTest, EnterPressesTheFocusedButtonElseTheDefaultOne) {
    forms::CommandButton ok, cancel;
    ok.create(form, nullptr, "ok", {});
    cancel.create(form, nullptr, "cancel", {});
    cancel.isDefault = cancel.isCancel = true;
    std::vector<std::string> log;
    ok.onClick = [&] { log.push_back("ok"); };
    cancel.onClick = [&] { log.push_back("cancel"); };
    form.show();
    form.userEnter();
    form.userEscape();
    ok.setFocus();
    form.userEnter();
    form.userEscape();
    EXPECT_EQ(log, (std::vector<std::string>{"cancel", "cancel", "ok", "cancel"}));
}

TEST_F(FormsTest, MinimiseAndRestoreRaiseResize) {
    std::vector<forms::Form::State> states;
    form.onResize = [&] { states.push_back(form.state()); };
    form.show();
    form.userMinimize();
    form.userRestore();
    form.userRestore();  // no change
    EXPECT_EQ(states,
              (std::vector<forms::Form::State>{forms::Form::State::Normal, forms::Form::State::Minimized,
                                               forms::Form::State::Normal}));
}

// A window manager iconifies a hidden tool window with its owner; that is no user's
// minimise, and the window must show again in the normal state.
TEST_F(FormsTest, AHiddenFormIsNotMinimisedByTheUser) {
    int resizes = 0;
    form.onResize = [&] { ++resizes; };
    form.load();
    form.userMinimize();
    EXPECT_EQ(form.state(), forms::Form::State::Normal);
    EXPECT_EQ(resizes, 0);
    form.show();
    form.hide();
    form.userMinimize();
    EXPECT_EQ(form.state(), forms::Form::State::Normal);
}

}  // namespace
