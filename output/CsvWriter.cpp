/*
 * Turns rows of text into CSV bytes and writes them through AtomicFile in the order create, write,
 * commit, reporting the first failure's reason in error.
 */
#include "output/CsvWriter.h"

#include "store/AtomicFile.h"

#include <QFile>

namespace {

QString field(const QString& text)
{
    // A field is quoted only when it holds a comma, quote, CR or LF; inner quotes double, so a"b
    // becomes "a""b".
    const bool needsQuotes =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!needsQuotes)
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QByteArray CsvWriter::encode(const QList<QStringList>& rows)
{
    // A UTF-8 byte-order mark comes first so spreadsheets read the text as UTF-8; each row ends in
    // CRLF.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QStringList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& text : row)
            fields.append(field(text));
        bytes += fields.join(u',').toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool CsvWriter::write(const QString& fileName, const QList<QStringList>& rows, QString& error)
{
    const QByteArray bytes = encode(rows);
    AtomicFile file(QFile::encodeName(fileName).toStdString());
    std::string reason;
    if (!file.create(reason) || !file.write(bytes.constData(), std::size_t(bytes.size()), reason) ||
        !file.commit(reason)) {
        error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    return true;
}
