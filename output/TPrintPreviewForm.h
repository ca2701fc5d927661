#pragma once

#include "output/PageCanvas.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QStatusBar;
class QTableView;

// The window through which the system prints. A caller writes its heading on canvas(), then
// places a grid (placeGrid) or a window's controls (placeControls), and shows the window modally.
// The user pages, zooms, prints to a printer or a PDF file, and exports the placed grid.
class TPrintPreviewForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPrintPreviewForm(QWidget* owner = nullptr);
    ~TPrintPreviewForm() override;

    PageCanvas& canvas() { return m_canvas; }
    // Back to one empty page.
    void clearPages();
    // grid stays the caller's. Its horizontal header, unless hidden, is the fixed row repeated at
    // the top of every page; a column 0 narrower than 5 pixels is left out (a header's minimum
    // section size must be 0 to allow one); lastLeft -1 means the grid's last column.
    void placeGrid(int x, int y, QTableView* grid, int lastLeft = -1);
    void placeControls(const QWidget* window, int x, int y);
    void placeControl(const QWidget* control, int x, int y);

    // Writes the placed grid to fileName (.xlsx workbook, else comma-separated text), asking
    // before replacing a file and offering to open the result.
    void exportTo(const QString& fileName);
    // Prints pages from..to (from 1) into a PDF file; false with error on failure.
    [[nodiscard]] bool printToPdf(const QString& fileName, int from, int to, QString& error);

    int pageCount() const { return m_canvas.pageCount(); }
    // From 1.
    int currentPage() const { return m_page; }
    // Percent.
    int zoom() const { return m_zoom; }

    QPushButton* uFirst;
    QPushButton* uPrevious;
    QPushButton* uNext;
    QPushButton* uLast;
    QPushButton* zoomIn;
    QPushButton* zoomOut;
    QComboBox* printer;
    QLineEdit* fromPage;
    QLineEdit* toPage;
    QPushButton* printCurrentButton;
    QPushButton* printButton;
    QPushButton* exportButton;
    QPushButton* Button1;
    QStatusBar* StatusBar1;
    QPrintPreviewWidget* GmPreview1;
    QAction* NoAction;

public slots:
    void FormShow();
    void zoomInClick();
    void zoomOutClick();
    void uFirstClick();
    void uPreviousClick();
    void uNextClick();
    void uLastClick();
    void fromPageKeyPress();
    void printButtonClick();
    void printCurrentButtonClick();
    void exportButtonClick();
    void NoActionExecute();

protected:
    // The file a print or an export goes to; empty when the user cancels.
    virtual QString chooseSaveFileName(const QString& filters);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillPrinters();
    void goToPage(int page);
    void showCurrentPage();
    void applyZoom();
    void printRange(int from, int to);
    bool printToPrinter(const QString& name, int from, int to, QString& error);
    bool paintPages(QPrinter& target, int from, int to, bool withMarginLines);
    void paintPreview(QPrinter* target);

    PageCanvas m_canvas;
    QPointer<QTableView> printedGrid;
    int lastLeftColumn = -1;
    int m_page = 1;
    int m_zoom = 80;
    bool m_shown = false;
    bool m_navigating = false;
    QPrinter* m_previewPrinter;
    QLabel* m_pagesPanel;
    QLabel* m_pagePanel;
};
