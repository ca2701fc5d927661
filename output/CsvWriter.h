#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated text as spreadsheets read it: UTF-8 with a byte-order mark, CRLF line ends,
// a cell holding a comma, a double quote or a line break quoted with its quotes doubled.
class CsvWriter
{
public:
    static QByteArray encode(const QList<QStringList>& rows);
    // Writes through a temporary file renamed into place; on failure the old file stays.
    [[nodiscard]] static bool write(const QString& fileName, const QList<QStringList>& rows, QString& error);
};
