// The control adapters: one per kind of forms control, each a real Qt widget that is
// also the control's forms::View. An adapter applies every property the model tells it
// about with the widget's signals blocked (a program change never fires twice) and
// hands the user's input to the control's user...() entry points. It holds no program
// state and decides nothing of the program's.
#pragma once

#include <QPointF>
#include <QString>

#include "forms/controls.h"

class QMouseEvent;
class QWidget;

namespace view {

class FormWindow;

class ControlView : public forms::View {
public:
    ControlView(forms::Control& control, QWidget& widget, FormWindow& window);
    ~ControlView() override;

    // Stops talking to the model (its form was unloaded); the widget stays inert.
    void detach();

    forms::Control* control() const { return control_; }
    QWidget& widget() const { return widget_; }

    void changed(forms::Prop what) override;
    void repaintNow() override;

    // Every property, once, when the widget has been made.
    void applyAll();
    // Colours are resolved when applied, so a system colour follows the desktop's
    // scheme when the scheme changes (FormWindow reapplies them then).
    virtual void applyColours();
    // The accessible name, description and value, from the control's; a changed value
    // is announced to assistive technology.
    void applyAccessible();
    void applyValueProperty(const QString& value);

protected:
    // The kind's own properties (caption, text, list, image...).
    virtual void apply(forms::Prop what) = 0;
    virtual void applyOwnAll() = 0;

    // A mouse press, move or release, reported to the control with the position in the
    // control's scale (twips, or pixels for a pixel-scale picture box and the labels on
    // it); a left release inside the widget also reports a click.
    void forwardMouse(QMouseEvent* e);
    // The user gave this widget the keyboard focus.
    void focusedByUser();
    FormWindow& formWindow() const { return window_; }

    forms::Control* control_;
    QWidget& widget_;
    FormWindow& window_;
    QString accessibleValue_;
};

// Makes the adapter widget for `control` inside `parent` and applies its properties.
ControlView* makeAdapter(forms::Control& control, QWidget* parent, FormWindow& window);

}  // namespace view
