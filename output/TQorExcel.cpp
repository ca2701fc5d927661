#include "output/TQorExcel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// The mode a newly created file gets, as QSaveFile gives it: the old file's, else 0666 less umask.
QFileDevice::Permissions permissionsFor(const QString& target)
{
    if (QFileInfo::exists(target))
        return QFile::permissions(target);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

} // namespace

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
    const QFileInfo target(name);
    QTemporaryFile temporary(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open()) {
        error = temporary.errorString();
        return false;
    }
    temporary.close();
    const QString temporaryPath = temporary.fileName();
    if (!writeWorkbook(temporaryPath))
        return false;
    QFile::setPermissions(temporaryPath, permissionsFor(name));
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(name).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    temporary.setAutoRemove(false);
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
