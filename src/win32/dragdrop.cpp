/*
 * Carries the forms layer's DragData through OLE in both directions. Outgoing, runDrag wraps the
 * data in a DataObject, pairs it with a DropSource and stays in OLE's loop until the drag ends.
 * Incoming, a window's DropTarget reads the dragged object through dragDataOf, asks the form, and
 * parks an accepted drop until the posted message comes back through dropMessage. The targets()
 * map ties each registered window to its target. The OLE functions are looked up once in ole(),
 * and its ok() has to hold before a pointer in it is called.
 */
#include "win32/dragdrop.h"

#include <shlobj.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace win32 {
namespace {

// OLE's calls, from ole32.dll loaded on first use, with the thread made ready for them.
struct Ole {
    using Init = HRESULT(WINAPI*)(LPVOID);
    using Register = HRESULT(WINAPI*)(HWND, IDropTarget*);
    using Revoke = HRESULT(WINAPI*)(HWND);
    using Drag = HRESULT(WINAPI*)(IDataObject*, IDropSource*, DWORD, DWORD*);
    using Release = void(WINAPI*)(STGMEDIUM*);
    Register registerDragDrop = nullptr;
    Revoke revokeDragDrop = nullptr;
    Drag doDragDrop = nullptr;
    Release releaseStgMedium = nullptr;
    // All four or nothing: callers test this once and then call through the pointers without
    // checking them one by one.
    bool ok() const { return registerDragDrop && revokeDragDrop && doDragDrop && releaseStgMedium; }
};

// Null when the module does not export the name. The step through void* avoids compiler warnings
// about casting between unlike function types.
template <class F>
F procOf(HMODULE m, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// The static runs its initialiser once, so a failure is remembered and not tried again.
// OleInitialize prepares only the thread it is called on, so the first call must come from the
// thread that owns the windows.
const Ole& ole() {
    static const Ole o = [] {
        Ole r;
        HMODULE m = LoadLibraryW(L"ole32.dll");
        if (!m) return r;
        auto init = procOf<Ole::Init>(m, "OleInitialize");
        // FAILED lets S_FALSE through, which is the answer when the thread was already
        // initialised.
        if (!init || FAILED(init(nullptr))) return r;
        r.registerDragDrop = procOf<Ole::Register>(m, "RegisterDragDrop");
        r.revokeDragDrop = procOf<Ole::Revoke>(m, "RevokeDragDrop");
        r.doDragDrop = procOf<Ole::Drag>(m, "DoDragDrop");
        r.releaseStgMedium = procOf<Ole::Release>(m, "ReleaseStgMedium");
        return r;
    }();
    return o;
}

// Copies the bytes into a new movable block that belongs to the caller. Such a handle is not an
// address, hence the lock around the copy; if the lock fails the block is freed and the result is
// null.
HGLOBAL globalOf(const void* bytes, size_t size) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!mem) return nullptr;
    if (void* p = GlobalLock(mem)) {
        std::memcpy(p, bytes, size);
        GlobalUnlock(mem);
        return mem;
    }
    GlobalFree(mem);
    return nullptr;
}

// The bytes of one format of a data object, if it has them in global memory.
std::optional<std::string> bytesOf(IDataObject* object, UINT format) {
    FORMATETC fe{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (object->GetData(&fe, &medium) != S_OK) return std::nullopt;
    std::optional<std::string> out;
    // GlobalSize reports the size of the block, which can exceed what the source wrote, so callers
    // have to find the real end themselves.
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        if (const void* p = GlobalLock(medium.hGlobal)) {
            out.emplace(static_cast<const char*>(p), GlobalSize(medium.hGlobal));
            GlobalUnlock(medium.hGlobal);
        }
    }
    // Runs even when the lock failed, since a successful GetData leaves the medium to the
    // receiver. There is no null check here: the caller must have seen ole().ok().
    ole().releaseStgMedium(&medium);
    return out;
}

// A plain COM object with one interface beside IUnknown.
template <class I>
class Unknown : public I {
public:
    virtual ~Unknown() = default;
    // A successful answer hands out a new reference, which the asker has to release; a refusal
    // clears the out pointer, as COM demands.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(I))) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied first because refs_ no longer exists after the delete.
        const long n = --refs_;
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

private:
    // Starts at 1 for whoever wrote new, who therefore owes one Release. The count is not atomic,
    // so references must be taken and dropped on one thread.
    long refs_ = 1;
};

class DataObject final : public Unknown<IDataObject> {
public:
    explicit DataObject(const forms::DragData& data) {
        if (data.text) {
            const std::u16string& t = *data.text;
            // The terminating null travels with the text: "ab" becomes 3 units, 6 bytes.
            formats_.emplace(CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(t.c_str()),
                                                         (t.size() + 1) * sizeof(char16_t)));
        }
        if (data.colour) formats_.emplace(colourFormat(), forms::dnd::colourBytes(*data.colour));
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* fe, STGMEDIUM* medium) override {
        if (!fe || !medium) return E_INVALIDARG;
        // Checking first guarantees that the at() below finds its format and cannot throw.
        const HRESULT q = QueryGetData(fe);
        if (q != S_OK) return q;
        const std::string& bytes = formats_.at(fe->cfFormat);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = globalOf(bytes.data(), bytes.size());
        // With no release object named, the receiver owns the block and frees it through
        // ReleaseStgMedium. Each call therefore allocates a fresh copy.
        medium->pUnkForRelease = nullptr;
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* fe) override {
        if (!fe) return E_INVALIDARG;
        if (!formats_.count(fe->cfFormat)) return DV_E_FORMATETC;
        // tymed is a set of bits: a caller that accepts several media is served as long as global
        // memory is among them.
        if (!(fe->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
        if (fe->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (direction != DATADIR_GET) return E_NOTIMPL;
        // Room for exactly the two formats the constructor can add; a third one there needs a
        // larger array here.
        FORMATETC list[2];
        UINT n = 0;
        for (const auto& [format, bytes] : formats_)
            list[n++] = {static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        // The shell's ready-made enumerator; its library is loaded at the first drag that
        // asks, not at every start of the program.
        using Enum = HRESULT(WINAPI*)(UINT, const FORMATETC*, IEnumFORMATETC**);
        static HMODULE shell = LoadLibraryW(L"shell32.dll");
        const auto make = shell ? procOf<Enum>(shell, "SHCreateStdEnumFmtEtc") : nullptr;
        return make ? make(n, list, out) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::map<UINT, std::string> formats_;  // the text first: CF_UNICODETEXT is the lower number
};

class DropSource final : public Unknown<IDropSource> {
public:
    // Escape is tested first, so it cancels even if the button is released at the same moment.
    // Otherwise the drag lasts as long as the left button is down, and letting go drops.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

UINT dropMessageId() {
    // Registering the name yields an id outside the WM_USER and WM_APP ranges, so it cannot
    // collide with a window's private messages.
    static const UINT id = RegisterWindowMessageW(L"Velmora.Drop");
    return id;
}

// A window's drop target: it asks the form whether it takes what is dragged over it, and
// hands a drop to the form once the drag is over, from the window's own message loop, so
// that the source's drag ends before the paste's message may show.
class DropTarget final : public Unknown<IDropTarget> {
public:
    DropTarget(HWND window, forms::Form& form) : window_(window), form_(&form) {}
    // OLE or a drag in progress may hold the target longer than the form lives; with form_ null,
    // later calls answer no effect and a waiting drop is discarded.
    void detach() { form_ = nullptr; }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* object, DWORD, POINTL, DWORD* effect) override {
        // Read once on entry and kept, because DragOver gets no data object and is called again
        // and again during the drag.
        over_ = object ? dragDataOf(object) : forms::DragData{};
        return answer(effect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return answer(effect); }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        over_ = {};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* object, DWORD, POINTL, DWORD* effect) override {
        over_ = object ? dragDataOf(object) : forms::DragData{};
        answer(effect);
        // The effect just answered decides: only an accepted copy is parked and posted, and a
        // refused drop leaves pending_ alone.
        if (effect && *effect == DROPEFFECT_COPY) {
            pending_ = std::move(over_);
            PostMessageW(window_, dropMessageId(), 0, 0);
        }
        over_ = {};
        return S_OK;
    }

    void runPending() {
        // The drop is taken out before the form runs it. A moved-from optional still counts as
        // filled, hence the reset; without it, a message loop nested in userDrop could run the
        // same drop again. No member is touched after the call.
        std::optional<forms::DragData> d = std::move(pending_);
        pending_.reset();
        if (d && form_) form_->userDrop(*d);
    }

private:
    HRESULT answer(DWORD* effect) {
        // On entry the effect holds what the source allows, on return what the target takes. A
        // source allowing copy and move (1 | 2 = 3) gets copy (1); one allowing only move (2) gets
        // none (0).
        if (!effect) return E_INVALIDARG;
        *effect = form_ && form_->takesDrop(over_) && (*effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY
                                                                                  : DROPEFFECT_NONE;
        return S_OK;
    }
    HWND window_;
    forms::Form* form_;
    forms::DragData over_;
    std::optional<forms::DragData> pending_;
};

// The pointers are borrowed: OLE's reference keeps a target alive from registration to revocation,
// so an entry must not outlast that.
std::map<HWND, DropTarget*>& targets() {
    static std::map<HWND, DropTarget*> t;
    return t;
}

}  // namespace

UINT colourFormat() {
    // Every program that registers this name in the session gets the same number, which lets the
    // colour pass between programs.
    static const UINT format = RegisterClipboardFormatW(L"application/x-color");
    return format;
}

IDataObject* newDataObject(const forms::DragData& data) { return new DataObject(data); }

forms::DragData dragDataOf(IDataObject* object) {
    forms::DragData out;
    // This test also covers bytesOf, which calls releaseStgMedium unchecked.
    if (!ole().ok() || !object) return out;
    if (auto bytes = bytesOf(object, CF_UNICODETEXT)) {
        // Whole units only: 7 bytes give 3 characters and the odd byte is dropped.
        std::u16string t(bytes->size() / sizeof(char16_t), u'\0');
        std::memcpy(t.data(), bytes->data(), t.size() * sizeof(char16_t));
        // Cuts at the first null, which removes the terminator and any padding: "ab", a null and 2
        // spare bytes are 4 units and end as 2. Text without a null is kept whole.
        t.resize(t.find(u'\0') == std::u16string::npos ? t.size() : t.find(u'\0'));
        out.text = std::move(t);
    } else if (auto ansi = bytesOf(object, CF_TEXT)) {
        const int n =
            static_cast<int>(ansi->find('\0') == std::string::npos ? ansi->size() : ansi->find('\0'));
        // The first call only counts the characters, the second fills them in. With n at 0 both
        // return 0, and the text is present but empty.
        std::u16string t(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, ansi->data(), n, nullptr, 0)),
                         u'\0');
        MultiByteToWideChar(CP_ACP, 0, ansi->data(), n, reinterpret_cast<wchar_t*>(t.data()),
                            static_cast<int>(t.size()));
        out.text = std::move(t);
    }
    // Global memory may come rounded up: the colour is its first 8 bytes.
    if (auto bytes = bytesOf(object, colourFormat()); bytes && bytes->size() >= 8)
        out.colour = forms::dnd::colourOfBytes(std::string_view(*bytes).substr(0, 8));
    return out;
}

void registerDropTarget(HWND window, forms::Form& form) {
    // A window that already has a target keeps it, along with its first form.
    if (!ole().ok() || targets().count(window)) return;
    auto* t = new DropTarget(window, form);
    // Only a registered target enters the map; if registration fails, the Release below is the
    // last one and deletes it.
    if (ole().registerDragDrop(window, t) == S_OK) targets()[window] = t;
    t->Release();  // OLE keeps its own reference while registered
}

void revokeDropTarget(HWND window) {
    auto it = targets().find(window);
    if (it == targets().end()) return;
    // Detach and erase come before the revoke, because RevokeDragDrop gives up OLE's reference and
    // may delete the target.
    it->second->detach();
    targets().erase(it);
    ole().revokeDragDrop(window);
}

IDropTarget* dropTargetOf(HWND window) {
    auto it = targets().find(window);
    // No reference is added, so the caller must not release the result.
    return it == targets().end() ? nullptr : it->second;
}

bool dropMessage(HWND window, UINT message) {
    if (message != dropMessageId()) return false;
    // A message posted before the window was revoked finds no target; it is still swallowed, and
    // the drop is lost.
    if (auto it = targets().find(window); it != targets().end()) it->second->runPending();
    return true;
}

void runDrag(const forms::DragData& data) {
    if (!ole().ok()) return;
    IDataObject* object = newDataObject(data);
    IDropSource* source = new DropSource;
    DWORD effect = DROPEFFECT_NONE;
    // Returns only when the drag is over. The resulting effect is not used: only copying is
    // offered, so the source has nothing to remove. A receiver that keeps the object holds its own
    // reference past the releases below.
    ole().doDragDrop(object, source, DROPEFFECT_COPY, &effect);
    source->Release();
    object->Release();
}

}  // namespace win32
