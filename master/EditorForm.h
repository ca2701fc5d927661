#pragma once

#include <QDialog>

class QAction;
class QLineEdit;
class QWidget;

// What the record editors share: 儲存 (F5) closes with OK once the input is sound, F12 closes
// with Cancel, and refusals select the faulty field.
class EditorForm : public QDialog
{
    Q_OBJECT

public:
    QAction* saveAction;
    QAction* exitAction;

public slots:
    virtual void saveActionExecute() = 0;
    void exitActionExecute();

protected:
    explicit EditorForm(QWidget* owner);

    // Shows the message, selects all of `field` and gives it the focus.
    void refuse(QLineEdit* field, const QString& text);
    // Enter (and Tab when `withTab`) in `field` runs `handler`, which the key then reaches no further.
    void onEnter(QWidget* field, bool withTab, std::function<void()> handler);
    // Enter or Tab in each field: an empty trimmed `name` is refused with `nameFault`, else the
    // focus moves on.
    void checkNameOnEnter(QLineEdit* name, const QList<QWidget*>& fields, const QString& nameFault);
    void focusNext() { focusNextChild(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct KeyHandler
    {
        QWidget* field;
        bool withTab;
        std::function<void()> handler;
    };
    QList<KeyHandler> m_keyHandlers;
};
