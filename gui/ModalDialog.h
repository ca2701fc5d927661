#pragma once

#include <functional>

class QDialog;

// Every window shows its dialogs modally through exec(); tests answer them through setHook:
// fill the dialog, press its buttons, and return the result the user would have given.
class ModalDialog
{
public:
    using Hook = std::function<int(QDialog& dialog)>;

    static int exec(QDialog& dialog);
    // An empty hook restores the real modal loop.
    static void setHook(Hook hook);
};
