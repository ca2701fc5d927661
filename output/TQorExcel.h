#pragma once

#include <QString>
#include <QVariant>

#include <map>
#include <utility>

// Writes a table of texts into an .xlsx workbook. Keeps the operations and the calling order of the
// spreadsheet automation it stands in for: construct with the target name, setVisible(false),
// setCell for every cell, saveAs, quit. No application is started and no existing workbook is
// merged into: saveAs replaces the file, so callers ask before replacing one.
class TQorExcel
{
public:
    explicit TQorExcel(const QString& fileName);
    ~TQorExcel();
    TQorExcel(const TQorExcel&) = delete;
    TQorExcel& operator=(const TQorExcel&) = delete;

    void startApplication();
    void openWorkbook();
    void newWorkbook();
    void closeWorkbook();
    void activateSheet(int n);
    void setVisible(bool shown);
    // column and row count from 1. A whole number (integer types) is written as a number, a QTime
    // as a time of day shown "hh:mm", a QDateTime as a date shown "yyyy-mm-dd hh:mm"; anything
    // else as text.
    void setCell(int column, int row, const QVariant& value);
    // Writes the workbook to a temporary file beside name and renames it into place.
    [[nodiscard]] bool saveAs(const QString& name);
    void quit();

    bool isRunning() const { return running; }
    bool isOpened() const { return opened; }
    const QString& errorText() const { return error; }

private:
    bool writeWorkbook(const QString& path);

    bool running = false;
    bool opened = false;
    std::map<std::pair<int, int>, QVariant> cells; // (row, column) from 1
    QString error;
};
