/*
 * Base dialog for the record editors. It makes the save (F5) and cancel (F12) actions, checks text
 * lengths, and sends Enter and Tab to handlers through an event filter. Subclasses provide
 * saveActionExecute and register their fields with onEnter or checkNameOnEnter. eventFilter then
 * scans the registered entries on each key press in a watched field.
 */
#include "EditorForm.h"

#include "gui/FormAction.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

EditorForm::EditorForm(QWidget* owner)
    : QDialog(owner),
      saveAction(FormAction::make(this, "saveAction", QStringLiteral("儲存"), {}, Qt::Key_F5)),
      exitAction(FormAction::make(this, "exitAction", QStringLiteral("取消"), QStringLiteral("關閉這視窗"),
                                  Qt::Key_F12))
{
    StoreGuard::connect(saveAction, &QAction::triggered, this, &EditorForm::saveActionExecute);
    StoreGuard::connect(exitAction, &QAction::triggered, this, &EditorForm::exitActionExecute);
}

void EditorForm::exitActionExecute()
{
    reject();
}

void EditorForm::refuse(QLineEdit* field, const QString& text)
{
    TYesNoForm::showMessage(text, this);
    field->selectAll();
    field->setFocus();
}

bool EditorForm::lengthsFit(std::initializer_list<TextLimit> limits)
{
    for (const TextLimit& limit : limits) {
        // When the field is not a QLineEdit it is taken to be a QPlainTextEdit.
        auto* line = qobject_cast<QLineEdit*>(limit.field);
        auto* block = qobject_cast<QPlainTextEdit*>(limit.field);
        const QString text = line ? line->text() : block->toPlainText();
        // Length is counted in QString units (UTF-16), compared with the limit inclusively.
        if (text.size() <= limit.maxLength)
            continue;
        const QString message =
            QStringLiteral("%1最多 %2 個字.").arg(QString::fromUtf8(limit.label)).arg(limit.maxLength);
        if (line) {
            refuse(line, message);
        } else {
            TYesNoForm::showMessage(message, this);
            block->selectAll();
            block->setFocus();
        }
        // Stops at the first field that is too long; the fields after it are not checked.
        return false;
    }
    return true;
}

void EditorForm::onEnter(QWidget* field, bool withTab, std::function<void()> handler)
{
    // Registering a field twice adds a second entry, but only the first matching entry runs.
    m_keyHandlers.append({field, withTab, std::move(handler)});
    field->installEventFilter(this);
}

void EditorForm::checkNameOnEnter(QLineEdit* name, const QList<QWidget*>& fields, const QString& nameFault)
{
    for (QWidget* field : fields) {
        onEnter(field, true, [this, name, nameFault] {
            // An all-space name counts as empty; the focus stays in the current field and only the
            // name's text is selected.
            if (name->text().trimmed().isEmpty()) {
                TYesNoForm::showMessage(nameFault, this);
                name->selectAll();
            } else {
                focusNext();
            }
        });
    }
}

bool EditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        for (const KeyHandler& entry : std::as_const(m_keyHandlers)) {
            const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
            // Enter covers both the main and the keypad key. Returning true consumes the key, so
            // the dialog's default button and Tab's own focus move do not happen.
            if (entry.field == watched && (enter || (entry.withTab && key == Qt::Key_Tab))) {
                entry.handler();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
