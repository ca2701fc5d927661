#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

// Answers the modal dialogs windows show through ModalDialog, in order, while it lives. Each
// answer gets the dialog as its own class; a dialog of another class, or one more than the
// answers given, is recorded in `unexpected` and cancelled.
class ModalAnswers
{
public:
    ModalAnswers();
    ~ModalAnswers();
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    template <typename Dialog> ModalAnswers& then(std::function<int(Dialog&)> answer)
    {
        m_answers.append([this, answer](QDialog& any) {
            auto* dialog = qobject_cast<Dialog*>(&any);
            if (dialog == nullptr) {
                unexpected << any.metaObject()->className();
                return int(QDialog::Rejected);
            }
            return answer(*dialog);
        });
        return *this;
    }
    // Runs `press` (which may trigger the dialog's save), then reports what the dialog decided:
    // a refused save leaves it open, which is answered as the user cancelling.
    template <typename Dialog> ModalAnswers& thenPress(std::function<void(Dialog&)> press)
    {
        return then<Dialog>([press](Dialog& dialog) {
            dialog.setResult(QDialog::Rejected);
            press(dialog);
            return dialog.result();
        });
    }

    bool allAnswered() const { return m_answers.isEmpty() && unexpected.isEmpty(); }

    QStringList shown;
    QStringList unexpected;

private:
    QList<std::function<int(QDialog&)>> m_answers;
};
