#pragma once

#include <QDialog>
#include <QList>

#include <cstdint>

class QAction;
class QDateEdit;
class QTableWidget;
class quorvDatabase;

// Clears old attendance: per employee, the records entered up to a picked day, removed for the
// employees chosen.
class THistoryForm : public QDialog
{
    Q_OBJECT

public:
    THistoryForm(quorvDatabase& db, QWidget* owner);

    QDateEdit* historyDate;
    QTableWidget* grid;
    QAction* selectAllAction;
    QAction* removeAction;
    QAction* closeAction;

public slots:
    void refreshHistory();
    void historyDateChange();
    void selectAllActionExecute();
    void removeActionExecute();
    void closeActionExecute();

private:
    QAction* makeAction(const char* name, const QString& caption, const QString& hint,
                        const QKeySequence& key);
    QList<std::int32_t> selectedEmployees() const;

    quorvDatabase& m_db;
};
