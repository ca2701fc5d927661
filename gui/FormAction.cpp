/*
 * Builds QActions owned by a form, plus push buttons that mirror them, so a window's keys and its
 * buttons run the same action. make attaches the action to the form with a window-wide shortcut.
 * button forwards clicks to the action and picks up later text and enabled changes through
 * QAction::changed.
 */
#include "FormAction.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

QAction* FormAction::make(QWidget* form, const char* name, const QString& caption, const QString& hint,
                          const QKeySequence& key)
{
    auto* action = new QAction(caption, form);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    form->addAction(action);
    return action;
}

QPushButton* FormAction::button(QAction* action, QWidget* parent)
{
    auto* button = new QPushButton(action->text(), parent);
    // For an action named "save" the button is named "saveButton".
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    button->setFocusPolicy(Qt::TabFocus);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
    return button;
}
