// The accessible object of a control window: the system's standard one for the window,
// with the name, value, description and (for our own panes) role taken from the forms
// layer. oleacc and oleaut32 are loaded when assistive technology first asks, so the
// program imports nothing for it and starts no faster or slower without one.
#include "win32/accessible.h"

#include <ole2.h>
//
#include <oleacc.h>

#include <string>

#include "win32/controlwin.h"
#include "win32/formwin.h"

namespace win32 {

namespace {

// {618736E0-3C3D-11CF-810C-00AA00389B71}
constexpr GUID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Entry points looked up at run time. A null pointer means that the library or the function was
// not found. The signatures must match the system's own exactly, because the casts that fill them
// in bypass the compiler's type check.
struct Oleacc {
    using CreateStd = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
    using FromObject = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    using AllocString = BSTR(WINAPI*)(const OLECHAR*);
    CreateStd createStd = nullptr;
    FromObject fromObject = nullptr;
    AllocString allocString = nullptr;
    // answer() tests this before it creates an Accessible, which is why give() can call
    // allocString without a null test of its own.
    bool ok() const { return createStd && fromObject && allocString; }
};

// The local static runs the lookup once, at the first call, and keeps its outcome even when
// something was not found, so a failed load is not tried again. The libraries are never freed,
// since the stored pointers must stay callable until the program ends.
const Oleacc& oleacc() {
    static const Oleacc o = [] {
        Oleacc r;
        if (HMODULE acc = LoadLibraryW(L"oleacc.dll")) {
            // The step through void* avoids compiler warnings about casting between unlike
            // function types. A null from GetProcAddress passes through unchanged and makes ok()
            // false.
            r.createStd = reinterpret_cast<Oleacc::CreateStd>(
                reinterpret_cast<void*>(GetProcAddress(acc, "CreateStdAccessibleObject")));
            r.fromObject = reinterpret_cast<Oleacc::FromObject>(
                reinterpret_cast<void*>(GetProcAddress(acc, "LresultFromObject")));
        }
        // The object is handed over through COM, which the thread then needs.
        if (HMODULE com = LoadLibraryW(L"ole32.dll")) {
            using Init = HRESULT(WINAPI*)(LPVOID, DWORD);
            // This runs once, on the thread that asks first. The result is not examined: a thread
            // that already has COM set up just reports so and keeps what it has.
            if (auto init =
                    reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(com, "CoInitializeEx"))))
                init(nullptr, COINIT_APARTMENTTHREADED);
        }
        if (HMODULE aut = LoadLibraryW(L"oleaut32.dll"))
            r.allocString = reinterpret_cast<Oleacc::AllocString>(
                reinterpret_cast<void*>(GetProcAddress(aut, "SysAllocString")));
        return r;
    }();
    return o;
}

// The model's control behind a window, while both exist.
const forms::Control* controlOf(HWND h) {
    // A client can hold its reference to the accessible object after the window is destroyed. The
    // handle is therefore checked at each call, and null sends the caller back to the standard
    // object's answer.
    if (!IsWindow(h)) return nullptr;
    // The cast is unchecked: h must be a window whose user data is a ControlWin or null.
    auto* cw = reinterpret_cast<ControlWin*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    return cw ? cw->control() : nullptr;
}

// The model's form behind a top-level window, while both exist.
const forms::Form* formOf(HWND h) {
    if (!IsWindow(h)) return nullptr;
    // The same slot holds a FormWin here, so controlOf() and formOf() are not interchangeable.
    // Accessible's form_ flag decides which one is used for its handle.
    auto* fw = reinterpret_cast<FormWin*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    return fw ? fw->form() : nullptr;
}

// A request for a numbered child, or one with another variant type, does not concern the window
// itself and goes to the standard object.
bool isSelf(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == CHILDID_SELF; }

// Gives a spoken caption for labels and frames only. Other kinds return an empty string, which
// lets get_accName fall back to the standard name if the model supplies nothing else.
std::u16string captionOf(const forms::Control& c) {
    std::u16string s;
    switch (c.kind()) {
        case forms::Control::Kind::Label: {
            const auto& l = static_cast<const forms::Label&>(c);
            s = l.caption();
            // With mnemonic off, "&" is ordinary text in the label, so the caption is returned
            // without stripping.
            if (!l.mnemonic) return s;
            break;
        }
        case forms::Control::Kind::Frame:
            s = static_cast<const forms::Frame&>(c).caption();
            break;
        default:
            return {};
    }
    // The "&" that marks an access key is not read out; "&&" is one "&".
    std::u16string out;
    // Skipping one "&" and then copying whatever follows covers both cases: "&Open" becomes "Open"
    // and "A && B" becomes "A & B". A lone "&" at the very end has nothing to mark and is kept.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// Wraps the standard object and overrides only the answers the model knows better. It stores the
// window handle rather than a pointer to the control, and looks the control up again at every
// call, so a control that has gone is noticed.
class Accessible final : public IAccessible {
public:
    // `form`: the client area of a top-level window, not a control's.
    Accessible(HWND h, IAccessible* standard, bool form) : hwnd_(h), std_(standard), form_(form) {}
    // The constructor takes over the caller's reference to the standard object without adding one;
    // this gives it back.
    ~Accessible() { std_->Release(); }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, kIAccessible)) {
            *out = static_cast<IAccessible*>(this);
            // Each pointer handed out carries its own reference, which the receiver must release.
            AddRef();
            return S_OK;
        }
        // Anything else the standard object offers (its enumeration of children).
        return std_->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because refs_ no longer exists once the object has deleted
        // itself.
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // IDispatch: as the standard object.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return std_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lc, ITypeInfo** t) override {
        return std_->GetTypeInfo(i, lc, t);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID lc, DISPID* d) override {
        return std_->GetIDsOfNames(r, n, c, lc, d);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID lc, WORD f, DISPPARAMS* p, VARIANT* v,
                                     EXCEPINFO* e, UINT* a) override {
        return std_->Invoke(d, r, lc, f, p, v, e, a);
    }

    // IAccessible: the forms layer's texts for the window itself, the rest as the
    // standard object.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        const forms::Control* c = control();
        if (!c || !isSelf(child)) return std_->get_accName(child, out);
        const std::u16string name = accessibleNameOf(*c);
        if (name.empty()) return std_->get_accName(child, out);
        return give(name, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
        const forms::Control* c = control();
        if (!c || !isSelf(child)) return std_->get_accValue(child, out);
        // accessibleValue is an optional callback, so it is tested before being called. When set,
        // it takes precedence over a list entry, and even an empty result is returned as the
        // value.
        if (c->accessibleValue) return give(c->accessibleValue(), out);
        // A drop-down list's value is the entry it shows.
        if (c->kind() == forms::Control::Kind::ComboBox) {
            const auto& list = static_cast<const forms::ComboBox&>(*c);
            // A negative index must be ruled out before the conversion to size_t, which would turn
            // it into a huge number. With three items, index 2 gives the last one, while -1 or 3
            // falls through to the standard value.
            const int i = list.listIndex();
            if (i >= 0 && static_cast<size_t>(i) < list.items().size())
                return give(list.items()[static_cast<size_t>(i)], out);
        }
        return std_->get_accValue(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        const forms::Control* c = control();
        if (!c || !isSelf(child) || c->accessibleDescription.empty())
            return std_->get_accDescription(child, out);
        return give(c->accessibleDescription, out);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        // Checked here, unlike in the purely forwarding methods, because this one writes to out
        // itself.
        if (!out) return E_POINTER;
        // Forms must be handled first: control() is null for them, so the code below would always
        // choose the standard role.
        if (form_) {
            // A window of the dialog border style (the palette, the deletion dialog) is a
            // dialog, as the system's own dialogs are.
            const forms::Form* f = formOf(hwnd_);
            if (!f || !isSelf(child) || f->border != forms::Form::Border::FixedDialog)
                return std_->get_accRole(child, out);
            VariantInitLocal(out);
            out->vt = VT_I4;
            out->lVal = ROLE_SYSTEM_DIALOG;
            return S_OK;
        }
        const forms::Control* c = control();
        if (!c || !isSelf(child)) return std_->get_accRole(child, out);
        long role = 0;
        switch (c->kind()) {
            // Both conditions are needed for a slider. A label with a value but outside a picture
            // box stays static text, and the container is tested for null before its kind is read.
            case forms::Control::Kind::Label:
                // A bar's label is the bar: a value set with the mouse.
                role = c->accessibleValue && c->container() &&
                               c->container()->kind() == forms::Control::Kind::PictureBox
                           ? ROLE_SYSTEM_SLIDER
                           : ROLE_SYSTEM_STATICTEXT;
                break;
            // A picture box that reports a value is presented as a graphic; without one it is just
            // a pane.
            case forms::Control::Kind::PictureBox:
                role = c->accessibleValue ? ROLE_SYSTEM_GRAPHIC : ROLE_SYSTEM_PANE;
                break;
            case forms::Control::Kind::Frame:
                role = ROLE_SYSTEM_GROUPING;
                break;
            // Said here rather than left to the system's object of the button and list
            // classes, which not every implementation of it derives from the style.
            case forms::Control::Kind::OptionButton:
                role = ROLE_SYSTEM_RADIOBUTTON;
                break;
            case forms::Control::Kind::ComboBox:
                role = ROLE_SYSTEM_COMBOBOX;
                break;
            default:
                return std_->get_accRole(child, out);
        }
        VariantInitLocal(out);
        out->vt = VT_I4;
        out->lVal = role;
        return S_OK;
    }
    // Parent, children, navigation and hit testing stay with the standard object, so the tree that
    // clients walk is the system's own.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return std_->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override { return std_->get_accChildCount(n); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override {
        return std_->get_accChild(c, p);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        const HRESULT r = std_->get_accState(child, out);
        const forms::Control* c = control();
        // An option button is checked while selected, as the model has it.
        if (SUCCEEDED(r) && c && isSelf(child) && out && out->vt == VT_I4 &&
            c->kind() == forms::Control::Kind::OptionButton) {
            // The bit is cleared as well as set, so the model overrides whatever the standard
            // object reported. The other state bits are left as they were.
            if (static_cast<const forms::OptionButton&>(*c).value())
                out->lVal |= STATE_SYSTEM_CHECKED;
            else
                out->lVal &= ~STATE_SYSTEM_CHECKED;
        }
        return r;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* s) override { return std_->get_accHelp(c, s); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override {
        return std_->get_accHelpTopic(f, c, t);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* s) override {
        return std_->get_accKeyboardShortcut(c, s);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* c) override { return std_->get_accFocus(c); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* c) override { return std_->get_accSelection(c); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* s) override {
        return std_->get_accDefaultAction(c, s);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override { return std_->accSelect(f, c); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override {
        return std_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* e) override {
        return std_->accNavigate(d, s, e);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override {
        return std_->accHitTest(x, y, c);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return std_->accDoDefaultAction(c); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR s) override { return std_->put_accName(c, s); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR s) override { return std_->put_accValue(c, s); }

private:
    // Does the work of oleaut32's VariantInit without importing that library. Earlier contents are
    // overwritten, not released, as suits a pure output argument.
    static void VariantInitLocal(VARIANT* v) {
        v->vt = VT_EMPTY;
        v->lVal = 0;
    }
    // Allocates a new BSTR that the caller owns and must free. The cast works because OLECHAR is a
    // 16-bit unit on Windows, like char16_t. Copying stops at the first null character.
    static HRESULT give(const std::u16string& s, BSTR* out) {
        if (!out) return E_POINTER;
        *out = oleacc().allocString(reinterpret_cast<const OLECHAR*>(s.c_str()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // Null for a form's object, which sends its name, value and description to the standard
    // object.
    const forms::Control* control() const { return form_ ? nullptr : controlOf(hwnd_); }
    HWND hwnd_;
    IAccessible* std_;
    bool form_;
    // Starts at one for the creator's reference, which answer() releases.
    LONG refs_ = 1;
};

}  // namespace

// An explicit accessibleName wins over the caption, and a value is appended: name "Red" with value
// "128" gives "Red: 128", and without a name just "128".
std::u16string accessibleNameOf(const forms::Control& c) {
    std::u16string name = c.accessibleName.empty() ? captionOf(c) : c.accessibleName;
    if (c.accessibleValue) {
        const std::u16string value = c.accessibleValue();
        name = name.empty() ? value : name + u": " + value;
    }
    return name;
}

namespace {

// Builds the reply for one request. When it returns false, result has not been touched.
bool answer(HWND h, WPARAM w, bool form, LRESULT& result) {
    const Oleacc& o = oleacc();
    if (!o.ok()) return false;
    IAccessible* standard = nullptr;
    // On success this yields one reference, which the new Accessible takes over.
    if (FAILED(o.createStd(h, OBJID_CLIENT, kIAccessible, reinterpret_cast<void**>(&standard))) || !standard)
        return false;
    auto* acc = new Accessible(h, standard, form);
    result = o.fromObject(kIAccessible, w, acc);
    // Drops the creator's reference. The object then lives as long as the system or a client holds
    // one, and if nobody does, it is deleted here.
    acc->Release();
    return true;
}

}  // namespace

bool accessibleObject(HWND h, WPARAM w, LPARAM l, LRESULT& result) {
    // OBJID_CLIENT is a negative 32-bit number. Comparing only the low 32 bits matches it whether
    // or not the LPARAM was sign-extended to 64 bits. Requests for other parts of the window are
    // declined.
    if (static_cast<LONG>(l) != OBJID_CLIENT || !controlOf(h)) return false;
    return answer(h, w, false, result);
}

bool formAccessibleObject(HWND h, WPARAM w, LPARAM l, LRESULT& result) {
    // The handle must belong to a top-level form window, because formOf() reads its user data as a
    // FormWin.
    if (static_cast<LONG>(l) != OBJID_CLIENT || !formOf(h)) return false;
    return answer(h, w, true, result);
}

// Both events are needed because accessibleNameOf() puts the value into the name, so a new value
// changes the name too. The events carry no text; listeners ask the object again.
void accessibleValueChanged(HWND h) {
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, h, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, h, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace win32
