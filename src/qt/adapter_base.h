// The shapes every control adapter is built from, shared by adapters.cpp and the text
// boxes' own file (textinput.cpp). Internal to the view.
#pragma once

#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "qt/adapters.h"
#include "qt/dragdrop.h"

namespace view {

// What every adapter widget shares: focus reports, and no tooltip of the container's
// over a control that has none of its own (each control shows only its own tooltip).
template <class W>
class Adapter : public W, public ControlView {
public:
    Adapter(forms::Control& c, QWidget* parent, FormWindow& win) : W(parent), ControlView(c, *this, win) {}

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip && (!control_ || control_->toolTip().empty())) {
            QToolTip::hideText();
            e->accept();
            return true;
        }
        return W::event(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        W::focusInEvent(e);
        focusedByUser();
    }
};

// A control whose mouse events belong to the program alone (a label, a picture box):
// every press, move and release goes to the model; Qt's implicit grab keeps moves
// coming while a button is held, also outside the control. A control the program drags
// from turns a press that moves beyond the drag distance into a drag.
template <class W>
class MouseTarget : public Adapter<W> {
public:
    using Adapter<W>::Adapter;

protected:
    void mousePressEvent(QMouseEvent* e) override { take(e); }
    void mouseMoveEvent(QMouseEvent* e) override { take(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { take(e); }

private:
    void take(QMouseEvent* e) {
        e->accept();
        if (drag_.take(*this, *this, e)) return;
        this->forwardMouse(e);
    }
    DragStarter drag_;
};

}  // namespace view
