#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QPushButton;

// The shared message and yes/no dialog. Every window asks and tells through showMessage and
// askYesNo; tests answer them through setHook instead of a real dialog.
class TYesNoForm : public QDialog
{
    Q_OBJECT

public:
    // Receives the text and whether it is a question; returns the answer (ignored for messages).
    using Hook = std::function<bool(const QString& text, bool isQuestion)>;

    explicit TYesNoForm(QWidget* owner = nullptr);

    static void showMessage(const QString& text, QWidget* owner);
    static bool askYesNo(const QString& text, QWidget* owner);
    // The same question with its own captions on the yes and no buttons.
    static bool askYesNo(const QString& text, QWidget* owner, const QString& yesCaption,
                         const QString& noCaption);
    // An empty hook restores the real dialogs.
    static void setHook(Hook hook);

    void setText(const QString& text);
    // One "確定" button in the middle instead of the yes/no pair.
    void makeMessageOnly();

    QLabel* msg;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QAction* YesAction;
    QAction* NoAction;

public slots:
    void YesActionExecute();
    void NoActionExecute();
};
