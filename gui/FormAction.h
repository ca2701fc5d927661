#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QPushButton;
class QWidget;

// The actions a window's keys and buttons are bound to.
class FormAction
{
public:
    // An action of `form` named `name`, with its caption, hint (the caption when empty) and key.
    static QAction* make(QWidget* form, const char* name, const QString& caption, const QString& hint,
                         const QKeySequence& key = {});
    // A button that runs the action and follows its caption, hint and enabled state.
    static QPushButton* button(QAction* action, QWidget* parent);
};
