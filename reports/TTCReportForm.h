#pragma once

#include "reports/ReportKind.h"

#include <QDialog>
#include <QList>

#include <cstdint>
#include <optional>

class QAction;
class QColor;
class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;
class QModelIndex;
class QTabWidget;
class QTableWidget;
class TPrintPreviewForm;
class TWorkForm;
class quorvDatabase;
struct TextTable;
struct Work;

// The report window: pick a date and a branch, run one of the five reports, look at one
// employee's detail, correct a single record, print and export what is on screen. It also lists
// forgotten clock-outs, with the limit that makes one, for closing them in the record editor.
class TTCReportForm : public QDialog
{
    Q_OBJECT

public:
    // editor: the employee who passed the login gate, recorded with every correction; none when
    // the gate is off.
    TTCReportForm(quorvDatabase& db, QWidget* owner, std::optional<std::int64_t> editor = std::nullopt);
    ~TTCReportForm() override;

    QDateEdit* datePicker;
    QComboBox* branchList;
    QSpinBox* forgottenHours; // the limit, in hours, kept in the database
    QLabel* title;
    QTabWidget* PageControl1;
    QTableWidget* grid;
    QTableWidget* gridDetail;
    QTableWidget* printGrid;
    int reportKind = int(ReportKind::None);

    QAction* dayAction;
    QAction* monthAction;
    QAction* yearAction;
    QAction* monthAbsentAction;
    QAction* yearAbsentAction;
    QAction* forgottenAction;
    QAction* printAction;
    QAction* exportAction;
    QAction* closeAction;
    QList<QAction*> ActionList1;

    // The detail rows that show corrected records.
    static const QColor& correctedColour();

public slots:
    void dayActionExecute();
    void monthActionExecute();
    void yearActionExecute();
    void monthAbsentActionExecute();
    void yearAbsentActionExecute();
    void forgottenActionExecute();
    void forgottenHoursChange(int hours);
    void printActionExecute();
    void exportActionExecute();
    void closeActionExecute();
    void FormShow();
    void PageControl1Change(int index);
    void gridDblClick(const QModelIndex& index);
    void gridDetailDblClick(const QModelIndex& index);
    // row counts the header as 0: the detail of the employee of summary row `row`; below 1 only
    // empties the detail.
    void showDetail(int row);
    // Corrects the record of detail row `row` (header as 0); true when a change was saved.
    bool editDetailRow(int row);
    // Opens the record of forgotten clock-out row `row` (header as 0) in the editor and lists the
    // forgotten ones again; true when a change was saved.
    bool closeForgottenRow(int row);

protected:
    void showEvent(QShowEvent* event) override;
    // Seams for tests: where an export goes (empty when cancelled), showing the preview and the
    // record editor.
    virtual QString chooseExportFile();
    virtual void showPreview(TPrintPreviewForm& preview);
    virtual bool runWorkForm(TWorkForm& form);

private:
    struct Sorting
    {
        int column = -1;
        bool ascending = true;
    };

    QWidget* buildTopPanel();
    QTableWidget* makeGrid(const char* name);
    void fillBranches();
    void runSummary(ReportKind kind);
    QString branchName() const;
    void fill(QTableWidget* target, const TextTable& table, Sorting& sorting);
    void setRow(QTableWidget* target, int dataRow, const QStringList& texts);
    void markCorrected(int dataRow);
    void sortColumn(QTableWidget* target, Sorting& sorting, int column);
    void showTab(int index);
    QTableWidget* activeGrid() const;
    void copyToPrintGrid(const QTableWidget& source);
    static std::optional<std::int64_t> recordIdOf(const QTableWidget& table, int row);
    std::optional<Work> correct(std::int64_t oid);

    quorvDatabase& m_db;
    std::optional<std::int64_t> m_editor;
    bool m_shown = false;
    Sorting m_gridSorting;
    Sorting m_detailSorting;
};
