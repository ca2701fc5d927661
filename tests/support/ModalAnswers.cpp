/*
 * One hook serves every dialog: it records the class in `shown` and hands the dialog to the oldest
 * remaining answer, which is removed.
 */
#include "ModalAnswers.h"

#include "gui/ModalDialog.h"

ModalAnswers::ModalAnswers()
{
    ModalDialog::setHook([this](QDialog& dialog) {
        shown << dialog.metaObject()->className();
        if (m_answers.isEmpty()) {
            unexpected << dialog.metaObject()->className();
            return int(QDialog::Rejected);
        }
        return m_answers.takeFirst()(dialog);
    });
}

ModalAnswers::~ModalAnswers()
{
    ModalDialog::setHook({});
}
