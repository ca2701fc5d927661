/*
 * Classifies a report cell's text by trying, in order, a whole number, a five-character HH:mm time
 * and a sixteen-character date with time; the first valid parse wins, else the text stays text.
 */
#include "output/CellValue.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Fifteen digits at most: a spreadsheet keeps no more exactly.
bool isWholeNumber(const QString& text)
{
    // Leading zeros, a plus sign and "-0" fail, so "007" stays text.
    static const QRegularExpression number(QStringLiteral("^(0|-?[1-9][0-9]{0,14})$"));
    return number.match(text).hasMatch();
}

} // namespace

QVariant CellValue::of(const QString& text)
{
    if (isWholeNumber(text))
        return text.toLongLong();
    if (text.size() == 5) {
        const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
        if (time.isValid())
            return time;
    }
    if (text.size() == 16) {
        const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
        if (when.isValid())
            return when;
    }
    return text;
}
