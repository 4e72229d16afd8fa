// FormWindow: the top-level window of one form. It makes the adapters of the form's
// controls and its menu bar, keeps the client area at the design's fixed size, places
// and shows the window as the model says, reports where the window really is, and
// turns the window's own input (close box, minimise and restore, every key pressed in
// it) into the form's user...() calls. The model decides what each of them does.
#pragma once

#include <QEventLoop>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "forms/controls.h"

namespace view {

class ControlView;
class MenuBarView;
class QtPlatform;

class FormWindow : public QMainWindow, public forms::View {
public:
    FormWindow(forms::Form& form, QWidget* parent, QtPlatform& platform);
    ~FormWindow() override;

    forms::Form* form() const { return form_; }
    // The widget that holds the controls placed directly on the form.
    QWidget* client() const { return client_; }
    // The widget of a control of this form, or nullptr.
    QWidget* widgetOf(const forms::Control* c) const;

    // The form was unloaded: stop talking to the model and end a modal run.
    void detach();

    void changed(forms::Prop what) override;

    // A modal run of this form waits in `loop` until the window hides.
    void setModalLoop(QEventLoop* loop) { modalLoop_ = loop; }

    void reapplyColours();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Drops onto a window whose form takes them (anywhere on it, its boxes included).
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void applyTabOrder();
    void applyVisible();
    void applyPosition();
    void reportPlace();
    void endModal();

    forms::Form* form_;
    QtPlatform& platform_;
    QWidget* client_;
    std::vector<ControlView*> views_;  // owned by their Qt parents
    std::unordered_map<const forms::Control*, ControlView*> byControl_;
    std::unique_ptr<MenuBarView> menus_;
    QPointer<QEventLoop> modalLoop_;
    bool applying_ = false;
    int framePolls_ = 0;              // checks left for the window manager's frame after a show
    std::optional<QPoint> ownFrame_;  // this window's frame (side, top) as last seen
    bool framePollPending_ = false;
};

}  // namespace view
