// The text boxes. Typed characters go to the model (KeyPress first, then the model
// edits the text) and the widget mirrors the result; the widget's own editing (Delete,
// paste from its menu, Shift+Insert, drag and drop) is reported as the new text and
// undone if the model refuses it. TextInput holds that shared path; each widget adds
// only its text, its caret and, for several lines, the mapping of line ends.
#include "qt/textinput.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <functional>

#include "qt/adapter_base.h"
#include "qt/convert.h"
#include "qt/formwindow.h"

namespace view {
namespace {

// The keys a text box hands to the model as typed characters: printable text,
// Backspace, Ctrl+letter as its control code (Ctrl+V is 22), and Enter and Esc (the
// forms layer has given them to the form's buttons already when it has such buttons).
// Returns false for keys the widget edits with itself (Delete, arrows, Home,
// Shift+Insert...). `type` reports one character and returns the code that reached the
// box; `standard` lets the widget do its own handling of a control code that was kept
// (copy, cut, paste...).
bool typeKey(QKeyEvent* e, const std::function<int16_t(char16_t)>& type,
             const std::function<void()>& standard) {
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        type(13);
        return true;
    }
    if (key == Qt::Key_Escape) {
        type(27);
        return true;
    }
    if (key == Qt::Key_Backspace && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        type(8);
        return true;
    }
    if ((mods & Qt::ControlModifier) && !(mods & (Qt::AltModifier | Qt::MetaModifier)) && key >= Qt::Key_A &&
        key <= Qt::Key_Z) {
        const auto code = static_cast<char16_t>(key - Qt::Key_A + 1);
        if (type(code) == static_cast<int16_t>(code)) standard();
        return true;
    }
    const QString t = e->text();
    if (t.isEmpty() || (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    for (QChar ch : t)
        if (ch.unicode() < 32 || ch.unicode() == 127) return false;
    for (QChar ch : t) type(ch.unicode());
    return true;
}

// What both boxes share: the model's text and caret applied to the widget, the user's
// caret told to the model before a key is typed, typing through the model, and the
// widget's own edits reported and undone when the model refuses them.
template <class W>
class TextInput : public Adapter<W> {
public:
    TextInput(forms::TextBox& t, QWidget* parent, FormWindow& win) : Adapter<W>(t, parent, win), box_(t) {
        this->setAutoFillBackground(true);  // opaque: a repaint of the box is not one of its frame
    }

    void applyColours() override {
        if (!this->control_) return;
        QPalette p = this->palette();
        p.setColor(QPalette::Base, qcolour(box_.backColor()));
        p.setColor(QPalette::Text, qcolour(box_.foreColor()));
        this->setPalette(p);
        paletteApplied(p);
    }

protected:
    // ---- what each widget gives ----
    virtual std::u16string widgetText() const = 0;  // the widget's text in the model's form
    virtual void showText(const std::u16string& t) = 0;
    virtual void applyCaret() = 0;
    // The user's caret and selection, in the model's positions.
    virtual void widgetCaret(int& start, int& length) const = 0;
    virtual void paletteApplied(const QPalette&) {}

    void apply(forms::Prop what) override {
        if (what == forms::Prop::Text) {
            if (widgetText() != box_.text()) showText(box_.text());
            applyCaret();
        } else if (what == forms::Prop::Caret) {
            if (!syncing_) applyCaret();
        }
    }
    void applyOwnAll() override {
        showText(box_.text());
        applyCaret();
    }

    // The model learns the caret and selection the user made before a key is typed.
    void syncCaret() {
        syncing_ = true;
        int start = 0, length = 0;
        widgetCaret(start, length);
        box_.setSelStart(start);
        box_.setSelLength(length);
        syncing_ = false;
    }

    int16_t type(char16_t c) {
        if (!this->control_) return 0;
        syncCaret();
        return box_.userType(c);
    }

    // The widget edited itself into `t`, with the caret at `caret` (model positions).
    void edited(std::u16string t, int caret) {
        if (!this->control_) return;
        const bool ok = box_.userEdit(std::move(t), caret);
        if (!this->control_) return;
        if (!ok || widgetText() != box_.text()) {
            const QSignalBlocker block(this);
            showText(box_.text());
            applyCaret();
        }
    }

    // A key through typeKey; false when the widget should handle it itself.
    bool typeThroughModel(QKeyEvent* e, const std::function<void()>& standard) {
        return typeKey(
            e, [this](char16_t c) { return type(c); }, standard);
    }

    void mousePressEvent(QMouseEvent* e) override {
        W::mousePressEvent(e);
        this->forwardMouse(e);
    }
    // A double-click's second press: the widget's own handling (a word selected), and
    // a press for the model like any other.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        W::mouseDoubleClickEvent(e);
        this->forwardMouse(e);
    }

    forms::TextBox& box_;

private:
    bool syncing_ = false;
};

// A one-line box.
class LineEditView final : public TextInput<QLineEdit> {
public:
    LineEditView(forms::TextBox& t, QWidget* parent, FormWindow& win) : TextInput(t, parent, win) {
        setContextMenuPolicy(Qt::PreventContextMenu);  // opened on release, below
        connect(this, &QLineEdit::textEdited, this,
                [this](const QString& s) { edited(u16str(s), static_cast<int>(cursorPosition())); });
    }

private:
    std::u16string widgetText() const override { return u16str(text()); }
    void showText(const std::u16string& t) override { setText(qstr(t)); }
    void applyCaret() override {
        if (box_.selLength() > 0)
            setSelection(box_.selStart(), box_.selLength());
        else
            setCursorPosition(box_.selStart());
    }
    void widgetCaret(int& start, int& length) const override {
        if (hasSelectedText()) {
            start = static_cast<int>(selectionStart());
            length = static_cast<int>(selectionLength());
        } else {
            start = static_cast<int>(cursorPosition());
            length = 0;
        }
    }

    void keyPressEvent(QKeyEvent* e) override {
        if (!control_ || !typeThroughModel(e, [this, e] { QLineEdit::keyPressEvent(e); }))
            QLineEdit::keyPressEvent(e);
    }

    void inputMethodEvent(QInputMethodEvent* e) override {
        // A composed text is typed character by character, like keys.
        if (control_ && e->preeditString().isEmpty() && !e->commitString().isEmpty() &&
            e->replacementLength() == 0) {
            for (QChar ch : e->commitString()) type(ch.unicode());
            e->accept();
            return;
        }
        QLineEdit::inputMethodEvent(e);
    }

    // The right button's release opens the box's own menu, and the release is
    // reported once that menu has closed: a paste from it counts as a change made
    // while the button was down.
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLineEdit::mouseReleaseEvent(e);
        if (e->button() == Qt::RightButton && control_) {
            QPointer<QMenu> menu = createStandardContextMenu();
            menu->exec(e->globalPosition().toPoint());
            delete menu;
        }
        forwardMouse(e);
    }
};

// A box of several lines: wraps its lines, shows no scroll bars, and its back colour
// fills the whole interior. The model's line breaks are CR LF, the widget's LF; caret
// positions are converted between the two.
class PlainTextView final : public TextInput<QPlainTextEdit> {
public:
    PlainTextView(forms::TextBox& t, QWidget* parent, FormWindow& win) : TextInput(t, parent, win) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setTabChangesFocus(true);
        document()->setDocumentMargin(1);
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            const QString w = toPlainText();
            edited(toModel(w), modelPos(w, textCursor().position()));
        });
    }

    void repaintNow() override { viewport()->update(); }

private:
    static QString toWidget(const std::u16string& m) {
        return qstr(m).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    static std::u16string toModel(const QString& w) {
        QString s = w;
        s.replace(QChar::ParagraphSeparator, u'\n');
        return u16str(s.replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    }
    // Model position (CR LF counts 2) from a widget position (LF counts 1), and back.
    static int modelPos(const QString& w, int pos) {
        int m = pos;
        for (int i = 0; i < pos && i < w.size(); ++i)
            if (w[i] == u'\n') ++m;
        return m;
    }
    static int widgetPos(const std::u16string& m, int pos) {
        int w = pos;
        for (int i = 1; i < pos && i < static_cast<int>(m.size()); ++i)
            if (m[static_cast<size_t>(i)] == u'\n' && m[static_cast<size_t>(i) - 1] == u'\r') --w;
        return w;
    }

    std::u16string widgetText() const override { return toModel(toPlainText()); }
    void showText(const std::u16string& t) override { setPlainText(toWidget(t)); }
    void applyCaret() override {
        QTextCursor c = textCursor();
        const int start = widgetPos(box_.text(), box_.selStart());
        const int end = widgetPos(box_.text(), box_.selStart() + box_.selLength());
        c.setPosition(start);
        if (end > start) c.setPosition(end, QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
    void widgetCaret(int& start, int& length) const override {
        const QString w = toPlainText();
        const QTextCursor c = textCursor();
        start = modelPos(w, c.selectionStart());
        length = modelPos(w, c.selectionEnd()) - start;
    }
    void paletteApplied(const QPalette& p) override {
        viewport()->setPalette(p);
        viewport()->setAutoFillBackground(true);
    }

    void keyPressEvent(QKeyEvent* e) override {
        // A box without a key-press handler edits itself and reports the new text; one
        // with a handler has every character pass through it first.
        if (control_ && box_.onKeyPress &&
            typeThroughModel(e, [this, e] { QPlainTextEdit::keyPressEvent(e); }))
            return;
        QPlainTextEdit::keyPressEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        QPlainTextEdit::mouseReleaseEvent(e);
        forwardMouse(e);
    }
};

}  // namespace

ControlView* makeTextInput(forms::TextBox& box, QWidget* parent, FormWindow& window) {
    if (box.multiLine) return new PlainTextView(box, parent, window);
    return new LineEditView(box, parent, window);
}

}  // namespace view
