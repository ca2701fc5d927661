#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Whole-file reads and writes for tests that compare bytes.
class TestFiles
{
public:
    // Empty when the file cannot be read.
    static QByteArray read(const QString& path);
    // Fails the running test when the file cannot be written.
    static void write(const QString& path, const QByteArray& bytes);
    // Cell texts of a workbook's first sheet keyed by their reference ("B3").
    static QMap<QString, QString> readSheet(const QString& workbook);

    // A cell as the sheet stores it: its type ("n" number, "s" shared text, ...), its stored value
    // (a shared text's index resolved), and the number format it is shown with ("" when none).
    struct SheetCell
    {
        QString type;
        QString value;
        QString format;
    };
    static QMap<QString, SheetCell> readSheetCells(const QString& workbook);
};
