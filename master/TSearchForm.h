#pragma once

#include "store/SearchPage.h"

#include <QDialog>

#include <cstdint>

class QAction;
class QLabel;
class QTableWidget;
class QVBoxLayout;
class quorvDatabase;

// What the three search dialogs share: ten rows a page of a filtered selection, the pager, and
// the pick by double click or Enter that closes with OK and leaves the record in `selected`.
class TSearchForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int rowsPerPage = 10;

    // Runs the selection for the current filter, shows the current page and answers whether
    // anything matched; when nothing did, the dialog has said so.
    bool loadPage();

    int page = 1;
    int pageCount = 0;
    std::int64_t selected = 0; // oid of the picked record, 0 = none

    QTableWidget* list;
    QWidget* navPanel;
    QLabel* pageLabel;
    QAction* exitAction;
    QAction* firstAction;
    QAction* prevAction;
    QAction* nextAction;
    QAction* lastAction;

public slots:
    void exitActionExecute();
    void firstActionExecute();
    void prevActionExecute();
    void nextActionExecute();
    void lastActionExecute();
    void listDblClick();
    // Enter in the name box.
    void nameKeyDown();

protected:
    struct Column
    {
        const char* heading;
        int width;
    };

    TSearchForm(quorvDatabase& db, const QList<Column>& columns, const QKeySequence& exitKey, QWidget* owner);

    // The filter as the boxes read now; false (after saying why) when a box cannot be read.
    virtual bool filter(SearchFilter& filter) = 0;
    virtual SearchPage select(const SearchFilter& filter, const PageRequest& request) = 0;
    virtual QString nothingFoundText() const = 0;
    // Whether the pager is hidden and the page actions set when nothing matched.
    virtual bool resetsPagerWhenEmpty() const { return false; }

    // The boxes above the list and the buttons below it go here.
    QVBoxLayout* filterArea;
    QVBoxLayout* buttonArea;
    quorvDatabase& m_db;

    // Enter in `name` runs nameKeyDown.
    void watchNameBox(QWidget* name);
    static bool isEnterKey(const QEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PageRequest requestFor(const SearchFilter& wanted) const;
    void showRows(const SearchPage& found);
    void updatePager();

    QWidget* m_nameBox = nullptr;
    // The page on show and the filter it was read with: a move to a neighbouring page reads on
    // from its first or last row.
    SearchFilter m_shownFilter;
    std::vector<SearchRow> m_shownRows;
    int m_shownPage = 0;
};
