#pragma once

#include <QString>
#include <QVariant>

// What the text of a report cell is in a spreadsheet: a whole number (qlonglong), a time of day
// "HH:MM" (QTime), a date with its time "YYYY-MM-DD HH:MM" (QDateTime), or else text. Only a text
// that the spreadsheet shows back unchanged becomes a number or a date, so "007" stays text.
class CellValue
{
public:
    static QVariant of(const QString& text);
};
