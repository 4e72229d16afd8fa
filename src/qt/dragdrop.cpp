#include "qt/dragdrop.h"

#include <QApplication>
#include <QColor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "qt/adapters.h"
#include "qt/convert.h"

namespace view {
namespace {

const QString kColourType = QString::fromLatin1(forms::dnd::kColourType);

// What follows the pointer: a small swatch of the colour, or nothing.
QPixmap swatch(const forms::DragData& data) {
    if (!data.colour) return {};
    QPixmap p(24, 16);
    p.fill(qcolour(*data.colour));
    QPainter painter(&p);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, p.width() - 1, p.height() - 1);
    return p;
}

}  // namespace

QMimeData* mimeDataOf(const forms::DragData& data) {
    auto* mime = new QMimeData;
    if (data.text) mime->setText(qstr(*data.text));
    // Qt writes a colour as application/x-color itself, in the 16-bit form of X and GTK
    // programs (forms::dnd::colourBytes); raw bytes of that type it would take for a
    // colour name.
    if (data.colour) mime->setColorData(qcolour(*data.colour));
    return mime;
}

forms::DragData dragDataOf(const QMimeData& mime) {
    forms::DragData out;
    if (mime.hasText()) out.text = u16str(mime.text());
    if (mime.hasFormat(kColourType)) {
        const QByteArray bytes = mime.data(kColourType);
        out.colour =
            forms::dnd::colourOfBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        // A drag of this process made with QMimeData::setColorData holds a QColor.
        if (!out.colour && mime.hasColor()) {
            const QColor c = qvariant_cast<QColor>(mime.colorData());
            if (c.isValid()) out.colour = packed(c);
        }
    }
    return out;
}

bool DragStarter::take(QWidget& widget, ControlView& view, QMouseEvent* e) {
    forms::Control* control = view.control();
    if (!control || !control->onDragStart) return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
            armed_ = e->button() == Qt::LeftButton;
            pressAt_ = e->position().toPoint();
            return false;
        case QEvent::MouseButtonRelease:
            armed_ = false;
            return false;
        case QEvent::MouseMove:
            break;
        default:
            return false;
    }
    if (!armed_ || !(e->buttons() & Qt::LeftButton) ||
        (e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return false;
    armed_ = false;
    const std::optional<forms::DragData> data = control->userDragStart();
    if (!data) return false;
    const int16_t shift = shiftCode(e->modifiers());
    QPointer<QWidget> alive(&widget);
    // The last drag stays until the next one: the program that took the drop may read
    // its data after the drag is over.
    delete last_;
    auto* drag = new QDrag(&widget);
    last_ = drag;
    drag->setMimeData(mimeDataOf(*data));
    if (QPixmap p = swatch(*data); !p.isNull()) {
        drag->setPixmap(p);
        drag->setHotSpot(QPoint(-8, -8));
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // The drag took the button's release: it is reported as the drag's end.
    // (A window unloaded meanwhile has let go of its controls.)
    if (alive && view.control())
        view.control()->userDragEnd(static_cast<int16_t>(forms::Button::Left), shift);
    return true;
}

}  // namespace view
