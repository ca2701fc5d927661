/*
 * Collects cell values in memory and writes them to an .xlsx file through libxlsxwriter only when
 * saveAs is called. The running and opened flags follow a start, open, fill, save, quit order. The
 * constructor sets both flags, setCell stores values only while a workbook is opened, and quit
 * clears the cells and both flags. saveAs creates an AtomicFile, has writeWorkbook turn each
 * stored QVariant into a number, time, date-time or text cell at the temporary path, then commits.
 * Any failure leaves a message in error.
 */
#include "output/TQorExcel.h"

#include "store/AtomicFile.h"

#include <QDateTime>
#include <QFile>

#include <xlsxwriter.h>

namespace {

// The two date number formats of one workbook, made once in writeWorkbook and shared by every time
// or date-time cell. They belong to that workbook and end with workbook_close.
struct Formats
{
    lxw_format* time;
    lxw_format* dateTime;
};

// Returns null when the workbook cannot add a format, and writeWorkbook checks for that before it
// writes any cell.
lxw_format* dateFormat(lxw_workbook* workbook, const char* shown)
{
    lxw_format* format = workbook_add_format(workbook);
    if (format)
        format_set_num_format(format, shown);
    return format;
}

// Seconds are taken whole and milliseconds are dropped: a QTime of 09:05:30.250 with no date gives
// {0, 0, 0, 9, 5, 30.0}. An invalid date zeroes the month and day as well as the year.
lxw_datetime dateTimeOf(const QDate& date, const QTime& time)
{
    // A year of 0 makes a time of day without a date.
    return {date.isValid() ? date.year() : 0,
            date.isValid() ? date.month() : 0,
            date.isValid() ? date.day() : 0,
            time.hour(),
            time.minute(),
            double(time.second())};
}

// Only the four integer types become numbers. A double, a bool or any other type falls to the
// default and is written as its UTF-8 text.
lxw_error writeCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QVariant& value,
                    const Formats& formats)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // The value goes through a double, so integers above 2^53 are rounded to the nearest
        // double.
        return worksheet_write_number(sheet, row, column, value.toDouble(), nullptr);
    case QMetaType::QTime: {
        lxw_datetime when = dateTimeOf(QDate(), value.toTime());
        return worksheet_write_datetime(sheet, row, column, &when, formats.time);
    }
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        lxw_datetime when = dateTimeOf(stamp.date(), stamp.time());
        return worksheet_write_datetime(sheet, row, column, &when, formats.dateTime);
    }
    default:
        return worksheet_write_string(sheet, row, column, value.toString().toUtf8().constData(), nullptr);
    }
}

} // namespace

// The name is not kept, because saveAs receives the target. The three calls leave the object
// running and opened, so setCell works at once.
TQorExcel::TQorExcel(const QString& /*fileName*/)
{
    startApplication();
    openWorkbook();
    activateSheet(1);
}

// quit returns at once when not running, so a caller that already called quit is not affected.
TQorExcel::~TQorExcel()
{
    quit();
}

void TQorExcel::startApplication()
{
    running = true;
}

// Does nothing before startApplication. Otherwise it discards any buffered cells before starting
// afresh.
void TQorExcel::openWorkbook()
{
    if (!running)
        return;
    closeWorkbook();
    // An existing file is never read back: every export starts a new workbook.
    newWorkbook();
}

void TQorExcel::newWorkbook()
{
    cells.clear();
    opened = true;
}

void TQorExcel::closeWorkbook()
{
    cells.clear();
    opened = false;
}

void TQorExcel::activateSheet(int n)
{
    // The workbook has its first sheet only, which is always the active one.
    Q_UNUSED(n);
}

void TQorExcel::setVisible(bool shown)
{
    // There is no application window to show.
    Q_UNUSED(shown);
}

// Positions below 1, or a call with no workbook opened, are ignored without an error. A second
// value for the same cell replaces the first.
void TQorExcel::setCell(int column, int row, const QVariant& value)
{
    if (!opened || column < 1 || row < 1)
        return;
    // Keying by (row, column) makes the map iterate row by row, left to right, and writeWorkbook
    // writes the cells in that order.
    cells[{row, column}] = value;
}

bool TQorExcel::saveAs(const QString& name)
{
    // Cleared first so that errorText describes only this call. The cells stay buffered after a
    // save, so a second saveAs writes the same content.
    error.clear();
    if (!opened) {
        error = QStringLiteral("No workbook is open.");
        return false;
    }
    AtomicFile file(QFile::encodeName(name).toStdString());
    std::string reason;
    // Short-circuiting keeps the order: writeWorkbook runs only once the temporary file exists,
    // and commit only after writeWorkbook succeeded. When writeWorkbook fails it has already set
    // error, which the check below keeps in preference to reason.
    if (!file.create(reason) || !writeWorkbook(QFile::decodeName(file.temporaryPath().c_str())) ||
        !file.commit(reason)) {
        if (error.isEmpty())
            error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    return true;
}

// Cell positions are moved from counting at 1 to counting at 0: the stored (1, 1) becomes row 0,
// column 0, which is A1.
bool TQorExcel::writeWorkbook(const QString& path)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook) {
        error = QStringLiteral("Could not create new workbook!!");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    const Formats formats{dateFormat(workbook, "hh:mm"), dateFormat(workbook, "yyyy-mm-dd hh:mm")};
    // One status carries the first failure. A missing sheet or format stops the loop before any
    // cell is written and is reported as a memory failure.
    lxw_error status =
        sheet && formats.time && formats.dateTime ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (auto it = cells.cbegin(); it != cells.cend() && status == LXW_NO_ERROR; ++it) {
        const auto& [row, column] = it->first;
        status = writeCell(sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), it->second, formats);
    }
    // workbook_close runs even after a failure so the workbook is released. Its own status is
    // reported only when nothing failed earlier.
    const lxw_error closed = workbook_close(workbook);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(status));
        return false;
    }
    return true;
}

// The guard makes a repeated quit, including the one from the destructor, do nothing.
void TQorExcel::quit()
{
    if (!running)
        return;
    closeWorkbook();
    running = false;
}
