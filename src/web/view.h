// The web view: each loaded form becomes a window of the page (a positioned panel with
// its own title bar) and each control an element of it. FormView and ControlView are the
// forms layer's views: they apply every property the model reports to the page, and
// Views hands the page's input to the layer's user...() calls, as the other views do
// with their toolkits' events.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "forms/controls.h"
#include "web/page.h"

namespace web {

class FormView;

// Page geometry, in CSS pixels: the window's border, its title bar, its menu bar. They
// are the forms layer's default frame sizes, so the layer places the windows as the
// page draws them.
inline constexpr int kBorder = 4, kTitle = 19, kMenuBar = 20;
inline double px(int twips) { return twips / static_cast<double>(forms::kTwipsPerPixel); }

class ControlView final : public forms::View {
public:
    ControlView(forms::Control& c, FormView& form, int id);
    ~ControlView() override;
    int id() const { return id_; }
    forms::Control* control() const { return control_; }
    void detach();
    void create(int parent);
    void changed(forms::Prop what) override;
    void repaintNow() override;
    // Sends the image to the page when it changed since the last time.
    void flushImage();
    // The model's text and caret, after an edit the model refused or changed.
    void mirror();

private:
    void applyAll();
    void applyAccessible();
    void applyColours();
    void applyRect();
    void markImage();
    forms::Control* control_;
    FormView& form_;
    int id_;
    bool imageDirty_ = true;
    std::u16string accessibleValue_;  // as last told to the page
};

class FormView final : public forms::View {
public:
    FormView(forms::Form& form, int id, bool main);
    ~FormView() override;
    int id() const { return id_; }
    forms::Form* form() const { return form_; }
    void detach();
    void changed(forms::Prop what) override;
    ControlView* viewOf(const forms::Control* c) const;
    ControlView* viewById(int id) const;
    const std::vector<std::unique_ptr<ControlView>>& controls() const { return controls_; }

private:
    void applyPlace();
    forms::Form* form_;
    int id_;
    std::vector<std::unique_ptr<ControlView>> controls_;
    std::map<const forms::Control*, ControlView*> byControl_;
};

// Every window of the page, and the input the page reports.
class Views {
public:
    static Views& get();

    void formLoaded(forms::Form& form);
    void formUnloaded(forms::Form& form);
    FormView* viewOf(const forms::Form& f) const;
    FormView* formById(int id) const;
    const forms::Form* mainForm() const { return main_; }
    // The window a message box is centred on: a modal form that is shown, else the main
    // window.
    FormView* messageOwner() const;
    int nextControlId() { return nextControl_++; }

    // One report of the page: the layer's call, then whatever the page must show of its
    // result. The result tells the page whether the key was used.
    int dispatch(const page::Event& e);
    // Pictures whose image changed, sent at the end of each input's handling.
    void markImage(ControlView* v) { dirtyImages_.insert(v); }
    void forget(ControlView* v) { dirtyImages_.erase(v); }
    void flush();
    // The input queued while the program waited, handled in order.
    void drain();
    // Repaints everything that shows a system colour (the page's scheme changed).
    void coloursChanged();
    // The rows of an open pop-up that the page asks for (a long one's, as they come into
    // view): rows from..from+count-1 in the page's form (see page::menuPopup).
    const std::u16string& menuRowsText(int level, int from, int count);
    // The row a key moves to from row `from` by `step` (-1, 1), round the end, passing
    // separators and disabled rows; -1 when there is none.
    int menuNextRow(int level, int from, int step) const;
    // The row whose caption has `letter` as its access key: the first one after row
    // `after` (else the first one), times 2, plus 1 when it is the only one; -1: none.
    int menuAccessKey(int level, char16_t letter, int after) const;
    // A pick's colour (the eyedropper), for the program's callback.
    std::function<void(forms::Colour)> picked;
    // After every input: the settings file's bytes go to the page's storage when they
    // changed.
    std::function<void()> afterInput;

private:
    int key(const page::Event& e, FormView& fv, forms::Form& f);
    int accessKey(forms::Form& f, FormView& fv, char16_t letter);
    void openMenu(FormView& fv, int top, int level, int parentRow, forms::MenuItem& item);
    void chooseRow(int level, int row);
    // The rows of the open pop-ups, by level: what each row stands for.
    struct Row {
        forms::MenuItem* item = nullptr;
        forms::MenuArray* array = nullptr;
        int index = 0;
    };
    static int rowFlags(const Row& r);
    static std::u16string_view rowCaption(const Row& r);
    void addRowText(std::u16string& text, const Row& r) const;
    const std::vector<Row>* popupRows(int level) const;
    std::vector<std::vector<Row>> popupRows_;
    std::u16string rowsText_;  // the last rows the page asked for
    int popupForm_ = -1, popupTop_ = -1;

    std::map<const forms::Form*, std::unique_ptr<FormView>> forms_;
    std::vector<std::unique_ptr<FormView>> graveyard_;
    const forms::Form* main_ = nullptr;
    int nextForm_ = 1, nextControl_ = 1;
    std::set<ControlView*> dirtyImages_;
    int depth_ = 0;
};

}  // namespace web
