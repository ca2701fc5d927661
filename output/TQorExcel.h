#pragma once

#include <QString>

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
    // column and row count from 1
    void setCell(int column, int row, const QString& value);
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
    std::map<std::pair<int, int>, QString> cells; // (row, column) from 1
    QString error;
};
