#include "output/TQorExcel.h"

#include "store/AtomicFile.h"

#include <QFile>

#include <xlsxwriter.h>

TQorExcel::TQorExcel(const QString& /*fileName*/)
{
    startApplication();
    openWorkbook();
    activateSheet(1);
}

TQorExcel::~TQorExcel()
{
    quit();
}

void TQorExcel::startApplication()
{
    running = true;
}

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

void TQorExcel::setCell(int column, int row, const QString& value)
{
    if (!opened || column < 1 || row < 1)
        return;
    cells[{row, column}] = value;
}

bool TQorExcel::saveAs(const QString& name)
{
    error.clear();
    if (!opened) {
        error = QStringLiteral("No workbook is open.");
        return false;
    }
    AtomicFile file(QFile::encodeName(name).toStdString());
    std::string reason;
    if (!file.create(reason) || !writeWorkbook(QFile::decodeName(file.temporaryPath().c_str())) ||
        !file.commit(reason)) {
        if (error.isEmpty())
            error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    return true;
}

bool TQorExcel::writeWorkbook(const QString& path)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook) {
        error = QStringLiteral("Could not create new workbook!!");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_error status = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (auto it = cells.cbegin(); it != cells.cend() && status == LXW_NO_ERROR; ++it) {
        const auto& [row, column] = it->first;
        status = worksheet_write_string(sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                        it->second.toUtf8().constData(), nullptr);
    }
    const lxw_error closed = workbook_close(workbook);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(status));
        return false;
    }
    return true;
}

void TQorExcel::quit()
{
    if (!running)
        return;
    closeWorkbook();
    running = false;
}
