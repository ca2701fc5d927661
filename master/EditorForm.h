#pragma once

#include <QDialog>

#include <initializer_list>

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

    struct TextLimit
    {
        QWidget* field; // a QLineEdit or a QPlainTextEdit
        const char* label;
        int maxLength;
    };

    // Shows the message, selects all of `field` and gives it the focus.
    void refuse(QLineEdit* field, const QString& text);
    // Refuses the first field longer than its limit, which is what the windows and reports show
    // whole; the text stays as typed. True when every field fits.
    bool lengthsFit(std::initializer_list<TextLimit> limits);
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
