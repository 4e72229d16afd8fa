// Drag and drop in the Qt view: the translation between the forms layer's DragData and
// Qt's QMimeData (text/plain, application/x-color), a drag begun on a control once the
// pointer passes the desktop's drag distance (QDrag), and the drops a window takes. What
// a drag carries and what a drop does are the program's; this only carries them.
#pragma once

#include <QDrag>
#include <QPoint>
#include <QPointer>
#include <optional>

#include "forms/controls.h"

class QMimeData;
class QMouseEvent;
class QWidget;

namespace view {

class ControlView;

// The mime data of a drag: the text as text/plain, the colour as application/x-color.
QMimeData* mimeDataOf(const forms::DragData& data);
// What a drop carries that the program can use: the plain text, and the colour of
// application/x-color (Qt's own colour data, or the 8 bytes of X and GTK programs).
forms::DragData dragDataOf(const QMimeData& mime);

// Watches the mouse events of one control's widget and turns a left press that moves
// beyond the drag distance into a drag of what the control carries.
class DragStarter {
public:
    // True when the event began (and ran) a drag: the event is used. Runs the drag's
    // own event loop until it is dropped or cancelled, then reports its end.
    bool take(QWidget& widget, ControlView& view, QMouseEvent* e);

private:
    QPoint pressAt_;
    bool armed_ = false;
    QPointer<QDrag> last_;
};

}  // namespace view
