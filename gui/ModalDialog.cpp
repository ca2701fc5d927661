/*
 * Sends every modal dialog through one process-wide hook when one is set, and through
 * QDialog::exec otherwise; the hook lives in a function-local static.
 */
#include "ModalDialog.h"

#include <QDialog>

namespace {

ModalDialog::Hook& hook()
{
    static ModalDialog::Hook instance;
    return instance;
}

} // namespace

int ModalDialog::exec(QDialog& dialog)
{
    if (hook()) {
        return hook()(dialog);
    }
    return dialog.exec();
}

void ModalDialog::setHook(Hook newHook)
{
    hook() = std::move(newHook);
}
