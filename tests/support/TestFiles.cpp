/*
 * Reads and writes whole files for byte comparisons, and reads xlsx workbooks by running unzip
 * once for each XML part. readSheetCells first collects the shared texts and each cell style's
 * number format, then walks the first sheet and resolves each cell against them; readSheet keeps
 * only the values.
 */
#include "TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

namespace {

QByteArray unzipEntry(const QString& archive, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    // Uses QProcess's default wait; a missing unzip gives empty output, and every list built from
    // that output is then empty.
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

} // namespace

QByteArray TestFiles::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestFiles::write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // On failure, QVERIFY2 and QCOMPARE return from this function and mark the running test
    // failed; the size comparison catches a short write.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Cell texts of the first sheet keyed by their reference ("B3"), read from the zip's XML parts.
QMap<QString, QString> TestFiles::readSheet(const QString& archive)
{
    QMap<QString, QString> cells;
    const QMap<QString, SheetCell> stored = readSheetCells(archive);
    for (auto cell = stored.cbegin(); cell != stored.cend(); ++cell)
        cells[cell.key()] = cell->value;
    return cells;
}

namespace {

QStringList sharedStrings(const QString& archive)
{
    QStringList shared;
    QXmlStreamReader strings(unzipEntry(archive, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        // Each si element is one shared text, and its index is its position in this list;
        // IncludeChildElements joins the text of any runs inside it.
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si")
            shared.append(strings.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return shared;
}

// The number format of each cell style, by the style's index.
QStringList styleFormats(const QString& archive)
{
    QMap<QString, QString> codes;
    QStringList formats;
    bool inCellStyles = false;
    QXmlStreamReader styles(unzipEntry(archive, QStringLiteral("xl/styles.xml")));
    while (!styles.atEnd()) {
        const QXmlStreamReader::TokenType token = styles.readNext();
        // Only xf elements inside cellXfs are counted; those in cellStyleXfs are skipped because
        // the flag is off there.
        if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
            inCellStyles = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = styles.attributes();
        if (styles.name() == u"numFmt")
            codes[attributes.value(QLatin1String("numFmtId")).toString()] =
                attributes.value(QLatin1String("formatCode")).toString();
        else if (styles.name() == u"cellXfs")
            inCellStyles = true;
        else if (inCellStyles && styles.name() == u"xf")
            formats << codes.value(attributes.value(QLatin1String("numFmtId")).toString());
    }
    return formats;
}

} // namespace

QMap<QString, TestFiles::SheetCell> TestFiles::readSheetCells(const QString& archive)
{
    const QStringList shared = sharedStrings(archive);
    const QStringList formats = styleFormats(archive);
    QMap<QString, SheetCell> cells;
    QXmlStreamReader sheet(unzipEntry(archive, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString reference;
    SheetCell cell;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == u"c") {
            const QXmlStreamAttributes attributes = sheet.attributes();
            reference = attributes.value(QLatin1String("r")).toString();
            // A cell without t counts as a number, and a cell without s takes the format of style
            // 0.
            cell.type = attributes.hasAttribute(QLatin1String("t"))
                            ? attributes.value(QLatin1String("t")).toString()
                            : QStringLiteral("n");
            cell.format = formats.value(attributes.value(QLatin1String("s")).toInt());
        } else if (sheet.name() == u"v") {
            const QString value = sheet.readElementText();
            // Only cells with a v element are stored, so styled empty cells are absent; a shared
            // text's v is its index, so 2 gives the third si text.
            cell.value = cell.type == u"s" ? shared.value(value.toInt()) : value;
            cells[reference] = cell;
        }
    }
    return cells;
}
