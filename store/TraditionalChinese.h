#pragma once

#include <QLocale>

// Both programs speak Traditional Chinese whatever the desktop's language: Qt's own texts (the
// standard buttons, the file dialogs, the date pickers) come from Qt's translations, and dates a
// person reads take the Taiwan form.
class TraditionalChinese
{
public:
    // For the running application; false when Qt's translation is not installed, and the
    // standard windows then stay in English.
    static bool install();
    static QLocale locale() { return QLocale(QLocale::Chinese, QLocale::Taiwan); }
};
