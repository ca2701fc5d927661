#pragma once

#include <QString>

class QWidget;

// Choosing where an export or a print file goes. An existing file is replaced only after the
// user agreed: nothing merges into an existing file here.
class SaveFileChoice
{
public:
    // filters as "Comma 分隔檔案 (*.csv);;Excel File (*.xlsx)"; the first filter's extension is
    // the default one and follows the filter the user picks. Empty when cancelled.
    static QString ask(QWidget* owner, const QString& filters);
    // True when the file does not exist or the user agreed to replace it.
    static bool mayReplace(const QString& fileName, QWidget* owner);
};
