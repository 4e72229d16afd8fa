// The text boxes' adapters: a one-line box over QLineEdit and a box of several lines
// over QPlainTextEdit, both fed the user's typing through the model.
#pragma once

#include "forms/controls.h"

class QWidget;

namespace view {

class ControlView;
class FormWindow;

// The adapter for `box` inside `parent`: several lines when the box is multi-line.
ControlView* makeTextInput(forms::TextBox& box, QWidget* parent, FormWindow& window);

}  // namespace view
