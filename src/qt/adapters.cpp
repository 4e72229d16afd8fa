#include "qt/adapters.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolTip>

#include "qt/activate.h"
#include "qt/adapter_base.h"
#include "qt/convert.h"
#include "qt/formwindow.h"
#include "qt/textinput.h"

namespace view {

// ---- ControlView ----

ControlView::ControlView(forms::Control& control, QWidget& widget, FormWindow& window)
    : control_(&control), widget_(widget), window_(window) {
    control.attachView(this);
    widget.setObjectName(QString::fromStdString(control.name()));
}

ControlView::~ControlView() { detach(); }

void ControlView::detach() {
    if (!control_) return;
    if (control_->view() == this) control_->attachView(nullptr);
    control_ = nullptr;
}

void ControlView::changed(forms::Prop what) {
    if (!control_) return;
    const QSignalBlocker block(&widget_);
    switch (what) {
        case forms::Prop::Geometry:
            widget_.setGeometry(pxRect(control_->rect()));
            break;
        case forms::Prop::Visible:
            widget_.setVisible(control_->visible());
            break;
        case forms::Prop::Enabled:
            widget_.setEnabled(control_->enabled());
            break;
        case forms::Prop::ToolTip:
            widget_.setToolTip(qstr(control_->toolTip()));
            break;
        case forms::Prop::Font:
            widget_.setFont(qfont(control_->font()));
            break;
        case forms::Prop::ForeColor:
        case forms::Prop::BackColor:
            applyColours();
            apply(what);
            break;
        case forms::Prop::Focus:
            if (control_->hasFocus()) {
                // The focus given to a control of another window takes that window
                // with it: the next keys go where the model says the focus is.
                // Asked for even when Qt still counts it active: the window manager may
                // have activated the pressed window already, its notice not yet read.
                activateTopLevel(widget_.window());
                widget_.setFocus(Qt::OtherFocusReason);
            }
            break;
        default:
            apply(what);
    }
    if (control_ && control_->accessibleValue) applyAccessible();
}

namespace {

// The widget property that holds a control's numeric accessible value (a bar's), for
// the accessible interface below.
constexpr const char* kValueProperty = "velmoraAccessibleValue";

// A bar as assistive technology sees it: a slider whose value is the control's own
// accessible value (0..255), read anew on every question, with its name.
class ValueAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ValueAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Slider) {}
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return widget()->property(kValueProperty).toInt(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 255; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

// The widget property that marks an option button: Qt's own exclusivity is off (the
// model's holds), so Qt would report it as a check box. Its value is true for an
// option placed on the form itself, whose group is the client area's (below).
constexpr const char* kOptionProperty = "velmoraOption";
// The client area's property that holds the name of its own option group (set by
// FormWindow), and the id of the group's accessible interface once made.
constexpr const char* kGroupNameProperty = "velmoraOptionGroup";
constexpr const char* kGroupIdProperty = "velmoraOptionGroupId";

// The option buttons placed on the form itself, in the order of the client area's
// children.
QList<QWidget*> groupMembers(const QWidget* client) {
    QList<QWidget*> out;
    for (QObject* o : client->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->property(kOptionProperty).toBool()) out << w;
    return out;
}

// The group of the option buttons placed on the form itself, as assistive technology
// sees it: a named grouping, parent of those options and their label, in the client
// area's tree where the first of them was. (Options in a frame have the frame.) The
// toolkit's accessibility bridge knows no member-of relation, so the group is a parent.
class OptionGroupAccessible final : public QAccessibleInterface {
public:
    explicit OptionGroupAccessible(QWidget* client) : client_(client) {}
    bool isValid() const override { return client_ && !groupMembers(client_).isEmpty(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return client_ ? client_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return client_ ? QAccessible::queryAccessibleInterface(client_.data()) : nullptr;
    }
    QList<QWidget*> members() const { return client_ ? groupMembers(client_) : QList<QWidget*>{}; }
    int childCount() const override { return static_cast<int>(members().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> m = members();
        return index >= 0 && index < m.size() ? QAccessible::queryAccessibleInterface(m[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        return static_cast<int>(members().indexOf(qobject_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        for (QWidget* w : members())
            if (w->hasFocus()) return QAccessible::queryAccessibleInterface(w);
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && client_ ? client_->property(kGroupNameProperty).toString()
                                                 : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        QRect r;
        for (QWidget* w : members())
            if (w->isVisible()) r |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        return r;
    }
    QAccessible::Role role() const override { return QAccessible::Grouping; }
    QAccessible::State state() const override {
        QAccessible::State st;
        st.invisible = !client_ || !client_->isVisible();
        return st;
    }
    // The group labels its options.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> out;
        if (match & QAccessible::Labelled)
            for (int i = 0; i < childCount(); ++i)
                if (QAccessibleInterface* c = child(i)) out.append({c, QAccessible::Labelled});
        return out;
    }

private:
    QPointer<QWidget> client_;
};

// The group of the options on the form whose client area is `client`, made when first
// asked for and kept while the client area lives.
QAccessibleInterface* optionGroupOf(QWidget* client) {
    if (!client || groupMembers(client).isEmpty()) return nullptr;
    const QVariant id = client->property(kGroupIdProperty);
    if (id.isValid()) return QAccessible::accessibleInterface(id.toUInt());
    const QAccessible::Id made = QAccessible::registerAccessibleInterface(new OptionGroupAccessible(client));
    client->setProperty(kGroupIdProperty, made);
    QObject::connect(client, &QObject::destroyed, [made] { QAccessible::deleteAccessibleInterface(made); });
    return QAccessible::accessibleInterface(made);
}

// A client area whose options are a group: the group stands in its children where the
// first of them was.
class ClientAccessible final : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}
    QList<QAccessibleInterface*> kids() const {
        QList<QAccessibleInterface*> out;
        QAccessibleInterface* group = nullptr;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            if (!c) continue;
            auto* w = qobject_cast<QWidget*>(c->object());
            if (w && w->property(kOptionProperty).toBool()) {
                if (!group && (group = optionGroupOf(widget()))) out << group;
                continue;
            }
            out << c;
        }
        return out;
    }
    int childCount() const override { return static_cast<int>(kids().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> k = kids();
        return index >= 0 && index < k.size() ? k[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(kids().indexOf(const_cast<QAccessibleInterface*>(child)));
    }
};

// An option button as assistive technology sees it: a radio button, checkable, checked
// while selected, with a press action that selects it, in its group.
class OptionAccessible final : public QAccessibleWidget {
public:
    explicit OptionAccessible(QAbstractButton* b) : QAccessibleWidget(b, QAccessible::RadioButton) {}
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    QAccessibleInterface* group() const {
        return button()->property(kOptionProperty).toBool() ? optionGroupOf(widget()->parentWidget())
                                                            : nullptr;
    }
    QAccessibleInterface* parent() const override {
        if (QAccessibleInterface* g = group()) return g;
        return QAccessibleWidget::parent();
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto out = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label)
            if (QAccessibleInterface* g = group()) out.append({g, QAccessible::Label});
        return out;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            QString caption = button()->text();
            return caption.remove(QLatin1Char('&'));
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        st.checkable = true;
        st.checked = button()->isChecked();
        return st;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// The widget property that marks a drop-down list of the forms layer (not one of a
// standard dialog's).
constexpr const char* kListProperty = "velmoraList";

// A drop-down list as assistive technology sees it: a combo box named by its
// accessible name (Qt's own reports the current entry as the name on Linux), the
// current entry its value and the selected entry of its list, which is its one child.
class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value || (t == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        st.expandable = true;
        st.expanded = box()->view()->isVisible();
        st.collapsed = !st.expanded;
        return st;
    }
    // The list: asking for it makes it (as the toolkit's own combo box does); its
    // selection is then kept on the current entry (ComboView).
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        if (index != 0) return nullptr;
        QAbstractItemView* list = box()->view();
        selectCurrent(*box());
        return QAccessible::queryAccessibleInterface(list);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The entry shown is the selected entry of the list, while the list exists.
    static void selectCurrent(QComboBox& c) {
        auto* list = c.findChild<QAbstractItemView*>();
        if (!list || !list->selectionModel() || !c.model()) return;
        const QModelIndex current = c.model()->index(c.currentIndex(), c.modelColumn(), c.rootModelIndex());
        if (list->selectionModel()->currentIndex() != current || !list->selectionModel()->isSelected(current))
            list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    }
};

// The focus of a label the keyboard presses (a copy label), below.
QAccessibleInterface* pressAccessible(QWidget* w);

QAccessibleInterface* valueAccessible(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w) return nullptr;
    if (QAccessibleInterface* a = pressAccessible(w)) return a;
    // A window of the dialog border style (the palette, the deletion dialog) is a
    // dialog, not a frame.
    if (w->isWindow() && w->property("velmoraDialog").toBool())
        return new QAccessibleWidget(w, QAccessible::Dialog);
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->property(kOptionProperty).isValid())
        return new OptionAccessible(b);
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->property(kListProperty).isValid())
        return new ListAccessible(c);
    if (w->property(kGroupNameProperty).isValid()) return new ClientAccessible(w);
    if (!w->property(kValueProperty).isValid()) return nullptr;
    return new ValueAccessible(w);
}

// A value that is a whole number: a bar's.
bool numeric(const QString& v) {
    bool ok = false;
    v.toInt(&ok);
    return ok;
}

}  // namespace

// Bars are labels and picture boxes with a number for their value (a channel box stays
// an edit). Set before anything else of the widget: the first question about the widget
// makes its accessible interface, which then stays.
void ControlView::applyValueProperty(const QString& value) {
    const bool bar = control_->kind() == forms::Control::Kind::Label ||
                     control_->kind() == forms::Control::Kind::PictureBox;
    if (bar && control_->accessibleValue && numeric(value) &&
        widget_.property(kValueProperty) != QVariant(value.toInt()))
        widget_.setProperty(kValueProperty, value.toInt());
}

void ControlView::applyAccessible() {
    if (!control_) return;
    static const bool factory = (QAccessible::installFactory(valueAccessible), true);
    (void)factory;
    QString name = qstr(control_->accessibleName);
    QString value;
    if (control_->accessibleValue) {
        value = qstr(control_->accessibleValue());
        name = name.isEmpty() ? value : name + QStringLiteral(": ") + value;
    }
    applyValueProperty(value);
    if (widget_.accessibleName() != name) widget_.setAccessibleName(name);
    const QString description = qstr(control_->accessibleDescription);
    if (widget_.accessibleDescription() != description) widget_.setAccessibleDescription(description);
    if (control_->accessibleValue && value != accessibleValue_) {
        accessibleValue_ = value;
        // A bar's value goes as a number, the slider's value; anything else has its value
        // in its name.
        if (widget_.property(kValueProperty).isValid()) {
            QAccessibleValueChangeEvent event(&widget_, value.toInt());
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleEvent event(&widget_, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

// The model asks for an immediate repaint after each change it draws; one event (a
// drag step, a favourite chosen) can ask several times for the same widget, once per
// update cycle it runs. The widget is marked for the paint pass that ends the event
// instead, so it is painted once, with everything else that changed, in one flush.
void ControlView::repaintNow() { widget_.update(); }

void ControlView::applyAll() {
    const QSignalBlocker block(&widget_);
    if (control_->accessibleValue) applyValueProperty(qstr(control_->accessibleValue()));
    widget_.setGeometry(pxRect(control_->rect()));
    widget_.setEnabled(control_->enabled());
    widget_.setToolTip(qstr(control_->toolTip()));
    widget_.setFont(qfont(control_->font()));
    applyColours();
    applyOwnAll();
    accessibleValue_ = control_->accessibleValue ? qstr(control_->accessibleValue()) : QString();
    applyAccessible();
    widget_.setVisible(control_->visible());
}

void ControlView::applyColours() {
    if (!control_) return;
    QPalette p = widget_.palette();
    const QColor fore = qcolour(control_->foreColor());
    const QColor back = qcolour(control_->backColor());
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Button, back);
    p.setColor(QPalette::ButtonText, fore);
    widget_.setPalette(p);
}

void ControlView::forwardMouse(QMouseEvent* e) {
    if (!control_) return;
    const QPointF pos = e->position();
    const int16_t shift = shiftCode(e->modifiers());
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            control_->userPointer(forms::MouseAct::Press, buttonCode(e->button()), shift, pos.x(), pos.y());
            break;
        case QEvent::MouseMove:
            control_->userPointer(forms::MouseAct::Move, buttonCode(e->buttons()), shift, pos.x(), pos.y());
            break;
        case QEvent::MouseButtonRelease:
            control_->userPointer(forms::MouseAct::Release, buttonCode(e->button()), shift, pos.x(), pos.y());
            break;
        default:
            break;
    }
}

void ControlView::focusedByUser() {
    if (control_ && control_->form()) control_->form()->userFocus(control_);
}

namespace {

// ---- Frame ----

class FrameView final : public Adapter<QGroupBox> {
public:
    FrameView(forms::Frame& f, QWidget* parent, FormWindow& win) : Adapter(f, parent, win), frame_(f) {
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(true);
    }

private:
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) setTitle(qstr(frame_.caption()));
    }
    void applyOwnAll() override { apply(forms::Prop::Caption); }
    forms::Frame& frame_;
};

// ---- Label ----

// The caption as shown: "&" marks an access key (and "&&" is one "&") unless the label
// shows "&" as it is.
QString labelText(const forms::Label& l) {
    const QString c = qstr(l.caption());
    if (!l.mnemonic) return c;
    QString out;
    out.reserve(c.size());
    for (qsizetype i = 0; i < c.size(); ++i) {
        if (c[i] == u'&' && i + 1 < c.size()) ++i;
        out += c[i];
    }
    return out;
}

// The part of a keyboard-pressable label that takes the focus: a transparent child
// over the whole label that draws the focus rectangle; the focus coming and going is
// the label's. (A QLabel that takes the focus itself costs far more on every change of
// its text.) Its keys reach the forms layer with the window's (FormWindow).
class FocusCatcher final : public QWidget {
public:
    FocusCatcher(QWidget& label, forms::Control& model) : QWidget(&label), label_(label), model_(&model) {
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("focus"));
        label.installEventFilter(this);
    }
    void detach() { model_ = nullptr; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == &label_ && e->type() == QEvent::Resize) setGeometry(label_.rect());
        return false;
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        // A label held down by its key looks ordinary again.
        if (model_ && model_->form() && model_->form()->focused() == model_)
            model_->form()->userFocus(nullptr);
        update();
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        if (model_ && model_->form()) model_->form()->userFocus(model_);
        update();
    }
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter p(this);
        p.setPen(QPen(label_.palette().color(QPalette::WindowText), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }

public:
    QWidget& label() const { return label_; }
    // A press as the keyboard's: the label's press and release.
    void press() {
        if (!model_) return;
        forms::Control* m = model_;
        m->userMouseDown(1, 0, 0, 0);
        if (model_) m->userMouseUp(1, 0, 0, 0);
    }

private:
    QWidget& label_;
    forms::Control* model_;
};

// What takes the focus of a label the keyboard presses, as assistive technology sees it:
// a button with the label's name and description (its text included) and a press action.
class PressAccessible final : public QAccessibleWidget {
public:
    explicit PressAccessible(FocusCatcher* c) : QAccessibleWidget(c, QAccessible::Button), catcher_(c) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return catcher_->label().accessibleName();
        if (t == QAccessible::Description) return catcher_->label().accessibleDescription();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            catcher_->press();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    FocusCatcher* catcher_;
};

// The label itself: text, not focused (its focus proxy is, which the toolkit would
// report as the label's focus too, two objects focused at once).
class PressedLabelAccessible final : public QAccessibleWidget {
public:
    explicit PressedLabelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QAccessible::State state() const override {
        QAccessible::State st = QAccessibleWidget::state();
        st.focused = false;
        st.focusable = false;
        return st;
    }
};

QAccessibleInterface* pressAccessible(QWidget* w) {
    if (auto* c = dynamic_cast<FocusCatcher*>(w)) return new PressAccessible(c);
    if (qobject_cast<QLabel*>(w))
        for (QObject* child : w->children())
            if (dynamic_cast<FocusCatcher*>(child)) return new PressedLabelAccessible(w);
    return nullptr;
}

class LabelView final : public MouseTarget<QLabel> {
public:
    LabelView(forms::Label& l, QWidget* parent, FormWindow& win) : MouseTarget(l, parent, win), label_(l) {
        setTextFormat(Qt::PlainText);
        setMargin(0);
        setIndent(0);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        if (l.keyboardPress) catcher_ = new FocusCatcher(*this, l);
    }
    ~LabelView() override {
        if (catcher_) catcher_->detach();
    }

    void applyColours() override {
        ControlView::applyColours();
        setAutoFillBackground(!label_.transparent);
    }

private:
    FocusCatcher* catcher_ = nullptr;
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) setText(labelText(label_));
    }
    void applyOwnAll() override {
        Qt::Alignment h = Qt::AlignLeft;
        if (label_.alignment == forms::Label::Align::Right) h = Qt::AlignRight;
        if (label_.alignment == forms::Label::Align::Center) h = Qt::AlignHCenter;
        setAlignment(h | Qt::AlignVCenter);
        if (label_.border) {
            setFrameStyle(QFrame::Panel | QFrame::Sunken);
            setLineWidth(1);
        } else {
            setFrameStyle(QFrame::NoFrame);
        }
        apply(forms::Prop::Caption);
    }
    forms::Label& label_;
};

// ---- Picture box ----

class PictureView final : public MouseTarget<QWidget> {
public:
    PictureView(forms::PictureBox& p, QWidget* parent, FormWindow& win)
        : MouseTarget(p, parent, win), pic_(p) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(p.tabStop ? Qt::StrongFocus : Qt::NoFocus);
        setMouseTracking(true);
    }

    void repaintNow() override {
        if (dirtyRegion_) update();
    }

private:
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Image || what == forms::Prop::BackColor) {
            dirty_ = true;
            dirtyRegion_ = true;
            update();
        } else if (what == forms::Prop::Pointer) {
            applyPointer();
        } else if (what == forms::Prop::Marker) {
            update();
        }
    }
    void applyOwnAll() override {
        dirty_ = true;
        applyPointer();
    }

    // The focus mark and the keyboard's point come and go with the focus.
    void focusInEvent(QFocusEvent* e) override {
        MouseTarget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        MouseTarget::focusOutEvent(e);
        update();
    }
    void applyColours() override {}  // the image holds the colours

    void applyPointer() {
        if (pic_.pointer() == forms::PictureBox::Pointer::Crosshair)
            setCursor(Qt::CrossCursor);
        else
            unsetCursor();
    }

    // The persistent image as a QImage, converted again only after it changed.
    const QImage& image() {
        if (dirty_ && control_) {
            const forms::Surface& s = pic_.image();
            if (image_.width() != s.width() || image_.height() != s.height())
                image_ = QImage(s.width(), s.height(), QImage::Format_RGB32);
            for (int y = 0; y < s.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
                const forms::Colour* src = s.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width());
                for (int x = 0; x < s.width(); ++x) {
                    const auto v = static_cast<uint32_t>(src[x]);
                    line[x] = qRgb(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                                   static_cast<int>((v >> 16) & 0xFF));
                }
            }
            dirty_ = false;
        }
        return image_;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QImage& img = image();
        p.drawImage(0, 0, img);
        // Whatever the image does not cover (a size between whole pixels) shows the
        // back colour.
        if (img.width() < width())
            p.fillRect(img.width(), 0, width() - img.width(), height(), qcolour(pic_.backColor()));
        if (img.height() < height())

            p.fillRect(0, img.height(), width(), height() - img.height(), qcolour(pic_.backColor()));
        if (pic_.border) {
            p.setPen(palette().color(QPalette::Dark));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        // Shown while the keyboard is in use, as the desktop shows focus marks: a click
        // or the window's opening shows none.
        if (hasFocus() && control_ && pic_.form() && pic_.form()->keyboardInUse) paintFocus(p);
        dirtyRegion_ = false;
    }

    // A dotted frame inside the edge, black and white in turn so that it shows on any
    // colour, and the keyboard's point as a small square of the same two colours
    // around its pixel (the pixel itself left visible).
    void paintFocus(QPainter& p) {
        const auto twoTone = [&p](const QRect& r) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::white, 1, Qt::SolidLine));
            p.drawRect(r);
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawRect(r);
        };
        twoTone(rect().adjusted(0, 0, -1, -1));
        const forms::PictureBox::Point m = pic_.marker();
        if (m.x >= 0 && m.y >= 0) twoTone(QRect(m.x - 2, m.y - 2, 4, 4));
    }

    forms::PictureBox& pic_;
    QImage image_;
    bool dirty_ = true;
    bool dirtyRegion_ = true;
};

// ---- Drop-down list ----

class ComboView final : public Adapter<QComboBox> {
public:
    ComboView(forms::ComboBox& c, QWidget* parent, FormWindow& win) : Adapter(c, parent, win), combo_(c) {
        setEditable(false);
        setMaxVisibleItems(30);
        setProperty(kListProperty, true);
        connect(this, &QComboBox::activated, this, [this](int i) {
            if (!control_) return;
            combo_.userSelect(i);
            if (!control_) return;
            const QSignalBlocker block(this);
            setCurrentIndex(combo_.listIndex());
        });
    }

private:
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Items) {
            clear();
            for (const auto& item : combo_.items()) addItem(qstr(item));
            setCurrentIndex(combo_.listIndex());
        } else if (what == forms::Prop::ListIndex) {
            setCurrentIndex(combo_.listIndex());
        }
        ListAccessible::selectCurrent(*this);
    }
    void applyOwnAll() override { apply(forms::Prop::Items); }
    void mousePressEvent(QMouseEvent* e) override {
        QComboBox::mousePressEvent(e);
        forwardMouse(e);
    }
    // The forms layer leaves the keys to the list while it is down.
    void showPopup() override {
        if (control_) combo_.userShowList(true);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (control_) combo_.userShowList(false);
    }
    // The drop-down list is made when it is first needed. QComboBox makes it (a popup
    // window, its list view, scroll bars, delegate) at its first font change, that is
    // while the window is built, long before anyone opens it. Until the box is first
    // shown, and while no list exists, a font change is the plain widget's: the list,
    // made later, takes the box's font and palette as its own, and Qt works out the
    // box's size hint again when the box is first shown.
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange && !shown_ && !findChild<QAbstractItemView*>())
            QWidget::changeEvent(e);
        else
            QComboBox::changeEvent(e);
    }
    void showEvent(QShowEvent* e) override {
        shown_ = true;
        QComboBox::showEvent(e);
    }
    forms::ComboBox& combo_;
    bool shown_ = false;
};

// ---- Buttons ----

// A button whose pressed state is the model's: a click is reported to the model, and the
// widget then shows the model's value again (the model keeps an option group exclusive,
// or may refuse the change), never Qt's own toggle.
template <class W, class C>
class ToggleView : public Adapter<W> {
public:
    ToggleView(C& c, QWidget* parent, FormWindow& win) : Adapter<W>(c, parent, win), model_(c) {
        QObject::connect(this, &QAbstractButton::clicked, this, [this] {
            if (!this->control_) return;
            model_.userClick();
            if (!this->control_) return;
            const QSignalBlocker block(this);
            this->setChecked(on());
        });
    }

protected:
    bool on() const { return model_.value() != 0; }
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) this->setText(qstr(model_.caption()));
        if (what == forms::Prop::Value) this->setChecked(on());
    }
    void applyOwnAll() override {
        apply(forms::Prop::Caption);
        apply(forms::Prop::Value);
    }
    C& model_;
};

// An option button; Qt's own exclusivity is off, the model's holds.
class OptionView final : public ToggleView<QRadioButton, forms::OptionButton> {
public:
    OptionView(forms::OptionButton& o, QWidget* parent, FormWindow& win) : ToggleView(o, parent, win) {
        setAutoExclusive(false);
        setProperty(kOptionProperty, o.container() == nullptr);
    }

    void applyColours() override {
        ControlView::applyColours();
        setAutoFillBackground(true);
    }
};

// A check box in push-button style: a button that stays down while on.
class CheckView final : public ToggleView<QPushButton, forms::CheckBox> {
public:
    CheckView(forms::CheckBox& c, QWidget* parent, FormWindow& win) : ToggleView(c, parent, win) {
        setCheckable(true);
        setAutoDefault(false);
    }
};

class ButtonView final : public Adapter<QPushButton> {
public:
    ButtonView(forms::CommandButton& b, QWidget* parent, FormWindow& win)
        : Adapter(b, parent, win), button_(b) {
        setAutoDefault(false);
        connect(this, &QPushButton::clicked, this, [this] {
            if (control_) control_->userClick();
        });
    }

private:
    void apply(forms::Prop what) override {
        if (what == forms::Prop::Caption) setText(qstr(button_.caption()));
    }
    void applyOwnAll() override {
        setDefault(button_.isDefault);
        apply(forms::Prop::Caption);
    }
    forms::CommandButton& button_;
};

template <class V, class C>
ControlView* make(forms::Control& c, QWidget* parent, FormWindow& win) {
    return new V(static_cast<C&>(c), parent, win);
}

}  // namespace

ControlView* makeAdapter(forms::Control& control, QWidget* parent, FormWindow& window) {
    using K = forms::Control::Kind;
    ControlView* v = nullptr;
    switch (control.kind()) {
        case K::Frame:
            v = make<FrameView, forms::Frame>(control, parent, window);
            break;
        case K::Label:
            v = make<LabelView, forms::Label>(control, parent, window);
            break;
        case K::TextBox:
            v = makeTextInput(static_cast<forms::TextBox&>(control), parent, window);
            break;
        case K::PictureBox:
            v = make<PictureView, forms::PictureBox>(control, parent, window);
            break;
        case K::ComboBox:
            v = make<ComboView, forms::ComboBox>(control, parent, window);
            break;
        case K::OptionButton:
            v = make<OptionView, forms::OptionButton>(control, parent, window);
            break;
        case K::CheckBox:
            v = make<CheckView, forms::CheckBox>(control, parent, window);
            break;
        case K::CommandButton:
            v = make<ButtonView, forms::CommandButton>(control, parent, window);
            break;
    }
    v->applyAll();
    return v;
}

}  // namespace view
