#include "qt/formwindow.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTimer>

#include "qt/adapters.h"
#include "qt/convert.h"
#include "qt/dragdrop.h"
#include "qt/firstframe.h"
#include "qt/menus.h"
#include "qt/qtplatform.h"

namespace view {
namespace {

// Title, close box and, where the form has one, a minimise button; never a maximise
// button, since the size is fixed. A form with an owner is a dialog of it; one kept out
// of the task bar is a tool window of the main window.
Qt::WindowFlags flagsFor(const forms::Form& f, bool hasParent) {
    Qt::WindowFlags type = Qt::Window;
    if (hasParent) type = f.owner ? Qt::Dialog : (f.showInTaskbar ? Qt::Window : Qt::Tool);
    Qt::WindowFlags flags = type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (f.minButton) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

// Whether this desktop puts frames around top-level windows that Qt can report. On X11
// a window manager frames a window some time after it is mapped; until then the outer
// and inner rectangles are the same, and that is no frame at all.
bool framedDesktop() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// How long a shown window waits for its frame before it stops asking: a desktop without
// a window manager never gives one.
constexpr int kFramePolls = 40;
constexpr int kFramePollMs = 25;

// The classic forms' own back colour, button face.
constexpr forms::Colour kFormBack = static_cast<forms::Colour>(0x8000000F);

}  // namespace

FormWindow::FormWindow(forms::Form& form, QWidget* parent, QtPlatform& platform)
    : QMainWindow(parent, flagsFor(form, parent != nullptr)), form_(&form), platform_(platform) {
    setObjectName(QString::fromStdString(form.name()));
    setWindowTitle(qstr(form.caption()));
    // Assistive technology is told the window is a dialog (see adapters.cpp).
    setProperty("velmoraDialog", form.border == forms::Form::Border::FixedDialog);
    setAttribute(Qt::WA_DeleteOnClose, false);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(px(form.clientWidth), px(form.clientHeight));
    client_->setAutoFillBackground(true);
    client_->setFont(qfont(form.font));
    // The name of the option group the form's own option buttons make (adapters.cpp).
    client_->setProperty("velmoraOptionGroup", qstr(form.optionGroupName));
    setCentralWidget(client_);

    if (!form.menuBar.empty()) {
        menus_ = std::make_unique<MenuBarView>(form, *menuBar());
        menuBar()->setNativeMenuBar(false);  // the menu belongs to the window, as designed
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();

    for (forms::Control* c : form.controls()) {
        QWidget* parentWidget = client_;
        if (c->container()) {
            auto it = byControl_.find(c->container());
            if (it != byControl_.end()) parentWidget = &it->second->widget();
        }
        ControlView* v = makeAdapter(*c, parentWidget, *this);
        views_.push_back(v);
        byControl_[c] = v;
    }
    reapplyColours();
    applyTabOrder();
    // A form that takes drops takes them on the whole window: the text boxes' own drops
    // of text are off, so a drop over one reaches the form too.
    if (form.onDragDrop) {
        for (QWidget* w : findChildren<QWidget*>()) w->setAcceptDrops(false);
        setAcceptDrops(true);
    }
    // Keys reach the forms layer before the widget that has the focus: it decides what
    // Tab, Enter, Esc, the arrows and the step keys do.
    qApp->installEventFilter(this);

    // The model places the window with the real height of the menu bar.
    if (menus_) form.menuHeight = twips(menuBar()->sizeHint().height());
    form.attachView(this);
    applyPosition();
}

// Qt's focus chain in the forms layer's Tab order (which decides what Tab does; this
// keeps Qt's own idea of the order, for assistive technology, the same). A label takes
// the focus through its focus catcher, its proxy from here on.
void FormWindow::applyTabOrder() {
    QWidget* after = nullptr;
    for (const forms::Control* c : form_->tabOrder()) {
        QWidget* w = widgetOf(c);
        if (!w) continue;
        if (c->kind() == forms::Control::Kind::Label) {
            QWidget* catcher = w->findChild<QWidget*>(QStringLiteral("focus"), Qt::FindDirectChildrenOnly);
            if (!catcher) continue;
            w->setFocusProxy(catcher);
            w = catcher;
        }
        if (after) QWidget::setTabOrder(after, w);
        after = w;
    }
}

FormWindow::~FormWindow() { detach(); }

QWidget* FormWindow::widgetOf(const forms::Control* c) const {
    auto it = byControl_.find(c);
    return it == byControl_.end() ? nullptr : &it->second->widget();
}

void FormWindow::detach() {
    if (!form_) return;
    for (ControlView* v : views_) v->detach();
    if (menus_) menus_->detach();
    if (form_->view() == this) form_->attachView(nullptr);
    form_ = nullptr;
    endModal();
}

void FormWindow::endModal() {
    if (modalLoop_) modalLoop_->quit();
}

void FormWindow::reapplyColours() {
    QPalette p = client_->palette();
    p.setColor(QPalette::Window, qcolour(kFormBack));
    client_->setPalette(p);
    for (ControlView* v : views_) {
        const QSignalBlocker block(&v->widget());
        v->applyColours();
    }
}

void FormWindow::changed(forms::Prop what) {
    if (!form_) return;
    applying_ = true;
    switch (what) {
        case forms::Prop::Caption:
            setWindowTitle(qstr(form_->caption()));
            break;
        case forms::Prop::Geometry:
            applyPosition();
            break;
        case forms::Prop::Visible:
            applyVisible();
            break;
        case forms::Prop::WindowState:
            if (form_->state() == forms::Form::State::Minimized && !isMinimized() && isVisible())
                showMinimized();
            else if (form_->state() == forms::Form::State::Normal && isMinimized())
                showNormal();
            break;
        default:
            break;
    }
    applying_ = false;
}

void FormWindow::applyPosition() {
    if (!form_) return;
    const QPoint outer(px(form_->left()), px(form_->top()));
    // A shown window knows its frame, and a move places the frame. One not shown yet
    // is placed by its client area, inside the frame the window manager will give it.
    if (isVisible()) {
        move(outer);
        return;
    }
    int side = px(form_->frameSide), top = px(form_->frameTop);
    platform_.frameEstimate(side, top);
    // A window shown before comes back in the frame it had: window managers frame a
    // tool window or a dialog otherwise than the main window.
    if (ownFrame_) {
        side = ownFrame_->x();
        top = ownFrame_->y();
    }
    setGeometry(QRect(outer + QPoint(side, top), size()));
}

void FormWindow::applyVisible() {
    if (form_->isVisible()) {
        if (!isVisible()) {
            setWindowModality(form_->isModal() ? Qt::ApplicationModal : Qt::NonModal);
            // A window comes up in the state the model gives it, whatever the window
            // manager did to it while it was hidden (it iconifies a tool window with
            // its owner).
            if (form_->state() == forms::Form::State::Normal && (windowState() & Qt::WindowMinimized))
                setWindowState(windowState() & ~Qt::WindowMinimized);
            framePolls_ = kFramePolls;
            applyPosition();
            paintBeforeMap(*this);  // on screen already painted, however busy the program is then
            show();
            if (form_ && form_->isModal()) activateWindow();
        }
    } else {
        hide();
        setWindowModality(Qt::NonModal);
        endModal();
    }
}

void FormWindow::reportPlace() {
    if (!form_ || !isVisible() || isMinimized() || !form_->isVisible()) return;
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    // Not framed yet: the inner rectangle is no outer place, and reporting it would put
    // the window one frame lower at its next showing. Ask again shortly; the frame
    // comes with the window manager's _NET_FRAME_EXTENTS, without an event of Qt's.
    if (outer == inner && framedDesktop()) {
        if (framePolls_ > 0 && !framePollPending_) {
            --framePolls_;
            framePollPending_ = true;
            QTimer::singleShot(kFramePollMs, this, [this] {
                framePollPending_ = false;
                reportPlace();
            });
        }
        return;
    }
    ownFrame_ = QPoint(inner.x() - outer.x(), inner.y() - outer.y());
    platform_.noteFrame(inner.x() - outer.x(), inner.y() - outer.y());
    form_->viewPlaced({twips(outer.x()), twips(outer.y()), twips(outer.width()), twips(outer.height())});
}

void FormWindow::closeEvent(QCloseEvent* e) {
    // The model decides: the main window's shut-down, or a window that only hides.
    e->ignore();
    if (form_) form_->userClose();
}

void FormWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // The window manager's frame is known by the time a window is active; it may have
    // come without any move of the window.
    if (e->type() == QEvent::ActivationChange) reportPlace();
    if (e->type() != QEvent::WindowStateChange || !form_ || applying_) return;
    // A window the model has hidden is iconified or restored only by the window manager
    // (with its owner); that is no user's doing.
    if (!form_->isVisible()) return;
    if (isMinimized() && form_->state() != forms::Form::State::Minimized)
        form_->userMinimize();
    else if (!isMinimized() && form_->state() == forms::Form::State::Minimized)
        form_->userRestore();
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    reportPlace();
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    reportPlace();
}

void FormWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    reportPlace();
}

bool FormWindow::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type t = e->type();
    if ((t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride) || !form_ ||
        !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // The menu bar's own keyboard navigation (after Alt) is the menu bar's.
    if (w->window() != this || qobject_cast<QMenuBar*>(w)) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (t == QEvent::ShortcutOverride) {
        // Alt with an access key of one of the window's own controls is the forms
        // layer's (it comes back as a key press): no shortcut of the toolkit's takes it,
        // not a button's own nor the main window's menu bar, which the toolkit also
        // offers in the windows it owns.
        const int16_t letter = keyCode(k->key());
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        if ((mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
            ((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')) &&
            form_->accessKeyControl(static_cast<char16_t>(letter))) {
            e->accept();
            return true;
        }
        return false;
    }
    const int16_t code = keyCode(k->key());
    if (code == 0) return false;
    int16_t shift = shiftCode(k->modifiers() & ~Qt::KeypadModifier);
    if (k->key() == Qt::Key_Backtab) shift |= forms::key::Shift;
    const bool used = t == QEvent::KeyPress ? form_->userKeyDown(code, shift, k->isAutoRepeat())
                                            : form_->userKeyUp(code, shift);
    if (used) e->accept();
    return used;
}

void FormWindow::dragEnterEvent(QDragEnterEvent* e) {
    if (form_ && e->mimeData() && form_->takesDrop(dragDataOf(*e->mimeData()))) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void FormWindow::dragMoveEvent(QDragMoveEvent* e) {
    // The form may have stopped taking input meanwhile (a modal window came up).
    if (form_ && e->mimeData() && form_->takesDrop(dragDataOf(*e->mimeData()))) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void FormWindow::dropEvent(QDropEvent* e) {
    if (!form_ || !e->mimeData()) return e->ignore();
    const forms::DragData data = dragDataOf(*e->mimeData());
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The paste may show its message: the source learns first that the drop was taken.
    QPointer<FormWindow> self(this);
    QTimer::singleShot(0, this, [self, data] {
        if (self && self->form_) self->form_->userDrop(data);
    });
}

}  // namespace view
