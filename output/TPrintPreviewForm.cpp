#include "output/TPrintPreviewForm.h"

#include "gui/MaximizedWindow.h"
#include "gui/SaveFileChoice.h"
#include "gui/TYesNoForm.h"
#include "gui/WaitCursor.h"
#include "output/ControlPrinter.h"
#include "output/GridPrinter.h"
#include "output/TableCapture.h"
#include "output/TableExport.h"
#include "store/AtomicFile.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int zoomStep = 10;
constexpr int panelWidth = 100;
const QString exportFilters = QStringLiteral("Comma 分隔檔案 (*.csv);;Excel File (*.xlsx)");
const QString pdfFilter = QStringLiteral("PDF 檔案 (*.pdf)");

void configurePrinter(QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setCollateCopies(false);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setColorMode(QPrinter::Color);
    printer.setDocName(QStringLiteral("<document>"));
}

QPushButton* pageButton(const QString& caption, const QString& hint, const char* name)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setEnabled(false);
    return button;
}

QLabel* statusPanel(const char* name)
{
    auto* panel = new QLabel;
    panel->setObjectName(QLatin1String(name));
    panel->setFixedWidth(panelWidth);
    return panel;
}

} // namespace

TPrintPreviewForm::TPrintPreviewForm(QWidget* owner) : QDialog(owner), m_previewPrinter(new QPrinter)
{
    configurePrinter(*m_previewPrinter);
    buildControls();
    fillPrinters();
    setWindowTitle(QStringLiteral("列印報表"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    MaximizedWindow::prepare(*this);
    clearPages();
}

TPrintPreviewForm::~TPrintPreviewForm()
{
    delete GmPreview1;
    delete m_previewPrinter;
}

void TPrintPreviewForm::buildControls()
{
    uFirst = pageButton(QStringLiteral("最前"), QStringLiteral("最前一頁"), "uFirst");
    uPrevious = pageButton(QStringLiteral("前頁"), QStringLiteral("前一頁"), "uPrevious");
    uNext = pageButton(QStringLiteral("後頁"), QStringLiteral("後一頁"), "uNext");
    uLast = pageButton(QStringLiteral("最後"), QStringLiteral("最後一頁"), "uLast");
    zoomIn = new QPushButton(QStringLiteral("放大"));
    zoomIn->setObjectName(QStringLiteral("zoomIn"));
    zoomOut = new QPushButton(QStringLiteral("縮小"));
    zoomOut->setObjectName(QStringLiteral("zoomOut"));
    printer = new QComboBox;
    printer->setObjectName(QStringLiteral("printer"));
    fromPage = new QLineEdit(QStringLiteral("1"));
    fromPage->setObjectName(QStringLiteral("fromPage"));
    fromPage->installEventFilter(this);
    toPage = new QLineEdit(QStringLiteral("1"));
    toPage->setObjectName(QStringLiteral("toPage"));
    printCurrentButton = new QPushButton(QStringLiteral("此頁"));
    printCurrentButton->setObjectName(QStringLiteral("printCurrentButton"));
    printButton = new QPushButton(QStringLiteral("列印"));
    printButton->setObjectName(QStringLiteral("printButton"));
    exportButton = new QPushButton(QStringLiteral("輸出"));
    exportButton->setObjectName(QStringLiteral("exportButton"));
    NoAction = new QAction(QStringLiteral("關閉 Esc"), this);
    NoAction->setObjectName(QStringLiteral("NoAction"));
    NoAction->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(NoAction);
    Button1 = new QPushButton(NoAction->text());
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* tools = new QHBoxLayout;
    for (QWidget* control :
         {static_cast<QWidget*>(uFirst), static_cast<QWidget*>(uPrevious), static_cast<QWidget*>(uNext),
          static_cast<QWidget*>(uLast), static_cast<QWidget*>(zoomIn), static_cast<QWidget*>(zoomOut)})
        tools->addWidget(control);
    tools->addWidget(new QLabel(QStringLiteral("列印機:")));
    tools->addWidget(printer, 1);
    tools->addWidget(new QLabel(QStringLiteral("頁數由:")));
    tools->addWidget(fromPage);
    tools->addWidget(new QLabel(QStringLiteral("至")));
    tools->addWidget(toPage);
    for (QWidget* control : {printCurrentButton, printButton, exportButton, Button1})
        tools->addWidget(control);

    GmPreview1 = new QPrintPreviewWidget(m_previewPrinter, this);
    GmPreview1->setObjectName(QStringLiteral("GmPreview1"));
    GmPreview1->setViewMode(QPrintPreviewWidget::SinglePageView);
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_pagesPanel = statusPanel("panel0");
    m_pagePanel = statusPanel("panel1");
    StatusBar1->addWidget(m_pagesPanel);
    StatusBar1->addWidget(m_pagePanel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(GmPreview1, 1);
    layout->addWidget(StatusBar1);

    connect(uFirst, &QPushButton::clicked, this, &TPrintPreviewForm::uFirstClick);
    connect(uPrevious, &QPushButton::clicked, this, &TPrintPreviewForm::uPreviousClick);
    connect(uNext, &QPushButton::clicked, this, &TPrintPreviewForm::uNextClick);
    connect(uLast, &QPushButton::clicked, this, &TPrintPreviewForm::uLastClick);
    connect(zoomIn, &QPushButton::clicked, this, &TPrintPreviewForm::zoomInClick);
    connect(zoomOut, &QPushButton::clicked, this, &TPrintPreviewForm::zoomOutClick);
    connect(printButton, &QPushButton::clicked, this, &TPrintPreviewForm::printButtonClick);
    connect(printCurrentButton, &QPushButton::clicked, this, &TPrintPreviewForm::printCurrentButtonClick);
    connect(exportButton, &QPushButton::clicked, this, &TPrintPreviewForm::exportButtonClick);
    connect(Button1, &QPushButton::clicked, NoAction, &QAction::trigger);
    connect(NoAction, &QAction::triggered, this, &TPrintPreviewForm::NoActionExecute);
    connect(GmPreview1, &QPrintPreviewWidget::paintRequested, this, &TPrintPreviewForm::paintPreview);
    connect(GmPreview1, &QPrintPreviewWidget::previewChanged, this, [this] {
        // The user scrolled the preview to another page.
        if (m_shown && !m_navigating && GmPreview1->currentPage() != m_page) {
            m_page = GmPreview1->currentPage();
            showCurrentPage();
        }
    });
}

void TPrintPreviewForm::fillPrinters()
{
    const QStringList names = QPrinterInfo::availablePrinterNames();
    for (const QString& name : names)
        printer->addItem(name, name);
    // Printing to a PDF file is always offered.
    printer->addItem(QStringLiteral("PDF 檔案"));
    const int current = printer->findData(QPrinterInfo::defaultPrinterName());
    printer->setCurrentIndex(current >= 0 ? current : 0);
}

void TPrintPreviewForm::clearPages()
{
    m_canvas.clear();
    printedGrid = nullptr;
    lastLeftColumn = -1;
}

void TPrintPreviewForm::placeGrid(int x, int y, QTableView* grid, int lastLeft)
{
    printedGrid = grid;
    const TextTable table = TableCapture::capture(*grid);
    lastLeftColumn = lastLeft == -1 ? table.columnCount() - 1 : lastLeft;
    GridPrinter::print(m_canvas, table, grid->font(), QPointF(x, y), lastLeftColumn);
}

void TPrintPreviewForm::placeControls(const QWidget* window, int x, int y)
{
    ControlPrinter(m_canvas, [this](int left, int top, QTableView* grid) {
        placeGrid(left, top, grid, lastLeftColumn);
    }).placeControls(window, x, y);
}

void TPrintPreviewForm::placeControl(const QWidget* control, int x, int y)
{
    ControlPrinter(m_canvas, [this](int left, int top, QTableView* grid) {
        placeGrid(left, top, grid, lastLeftColumn);
    }).placeControl(control, x, y);
}

void TPrintPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TPrintPreviewForm::FormShow()
{
    m_pagesPanel->setText(QStringLiteral("總 %1 頁").arg(pageCount()));
    toPage->setText(QString::number(pageCount()));
    applyZoom();
    GmPreview1->updatePreview();
    uFirstClick();
}

void TPrintPreviewForm::goToPage(int page)
{
    m_page = page;
    m_navigating = true;
    GmPreview1->setCurrentPage(page);
    m_navigating = false;
    showCurrentPage();
}

void TPrintPreviewForm::showCurrentPage()
{
    const bool notFirst = m_page != 1;
    const bool notLast = m_page != pageCount();
    uFirst->setEnabled(notFirst);
    uPrevious->setEnabled(notFirst);
    uNext->setEnabled(notLast);
    uLast->setEnabled(notLast);
    m_pagePanel->setText(QStringLiteral("第 %1 頁").arg(m_page));
}

void TPrintPreviewForm::uFirstClick()
{
    goToPage(1);
}

void TPrintPreviewForm::uPreviousClick()
{
    goToPage(std::max(1, m_page - 1));
}

void TPrintPreviewForm::uNextClick()
{
    goToPage(std::min(pageCount(), m_page + 1));
}

void TPrintPreviewForm::uLastClick()
{
    goToPage(pageCount());
}

void TPrintPreviewForm::applyZoom()
{
    GmPreview1->setZoomMode(QPrintPreviewWidget::CustomZoom);
    GmPreview1->setZoomFactor(m_zoom / 100.0);
}

void TPrintPreviewForm::zoomInClick()
{
    m_zoom += zoomStep;
    applyZoom();
}

void TPrintPreviewForm::zoomOutClick()
{
    if (m_zoom <= zoomStep)
        return;
    m_zoom -= zoomStep;
    applyZoom();
}

bool TPrintPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fromPage && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            fromPageKeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPrintPreviewForm::fromPageKeyPress()
{
    bool isNumber = false;
    const int page = fromPage->text().toInt(&isNumber);
    if (!isNumber)
        return;
    if (page <= 0)
        TYesNoForm::showMessage(QStringLiteral("頁數不能少過零."), this);
    else if (page > pageCount())
        TYesNoForm::showMessage(QStringLiteral("頁數不能太過總頁數."), this);
    else
        goToPage(page);
    fromPage->selectAll();
    fromPage->setFocus();
}

void TPrintPreviewForm::printButtonClick()
{
    for (QLineEdit* edit : {fromPage, toPage}) {
        bool isNumber = false;
        edit->text().toInt(&isNumber);
        if (!isNumber) {
            TYesNoForm::showMessage(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()),
                                    this);
            return;
        }
    }
    printRange(fromPage->text().toInt(), std::min(toPage->text().toInt(), pageCount()));
}

void TPrintPreviewForm::printCurrentButtonClick()
{
    printRange(m_page, m_page);
}

void TPrintPreviewForm::printRange(int from, int to)
{
    from = std::max(from, 1);
    if (from > to)
        return;
    QString error;
    bool printed = false;
    const QVariant printerName = printer->currentData();
    if (printerName.isValid()) {
        printed = printToPrinter(printerName.toString(), from, to, error);
    } else {
        const QString fileName = chooseSaveFileName(pdfFilter);
        if (fileName.isEmpty() || !SaveFileChoice::mayReplace(fileName, this))
            return;
        printed = printToPdf(fileName, from, to, error);
    }
    if (!printed)
        TYesNoForm::showMessage(QStringLiteral("列印失敗: %1").arg(error), this);
}

bool TPrintPreviewForm::printToPrinter(const QString& name, int from, int to, QString& error)
{
    QPrinter target;
    target.setPrinterName(name);
    configurePrinter(target);
    if (!paintPages(target, from, to, false)) {
        error = name;
        return false;
    }
    return true;
}

bool TPrintPreviewForm::printToPdf(const QString& fileName, int from, int to, QString& error)
{
    AtomicFile file(QFile::encodeName(fileName).toStdString());
    std::string reason;
    if (!file.create(reason)) {
        error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    QPrinter target;
    configurePrinter(target);
    target.setOutputFormat(QPrinter::PdfFormat);
    target.setOutputFileName(QFile::decodeName(file.temporaryPath().c_str()));
    if (!paintPages(target, std::max(from, 1), std::min(to, pageCount()), false)) {
        error = fileName;
        return false;
    }
    if (!file.commit(reason)) {
        error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    return true;
}

bool TPrintPreviewForm::paintPages(QPrinter& target, int from, int to, bool withMarginLines)
{
    QPainter painter;
    if (!painter.begin(&target))
        return false;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            target.newPage();
        m_canvas.renderPage(painter, page - 1, withMarginLines);
    }
    return painter.end();
}

void TPrintPreviewForm::paintPreview(QPrinter* target)
{
    paintPages(*target, 1, pageCount(), true);
}

QString TPrintPreviewForm::chooseSaveFileName(const QString& filters)
{
    return SaveFileChoice::ask(this, filters);
}

void TPrintPreviewForm::exportButtonClick()
{
    if (!printedGrid) {
        TYesNoForm::showMessage(QStringLiteral("無法使用這功能."), this);
        return;
    }
    const QString fileName = chooseSaveFileName(exportFilters);
    if (!fileName.isEmpty())
        exportTo(fileName);
}

void TPrintPreviewForm::exportTo(const QString& fileName)
{
    if (!printedGrid) {
        TYesNoForm::showMessage(QStringLiteral("無法使用這功能."), this);
        return;
    }
    if (!SaveFileChoice::mayReplace(fileName, this))
        return;
    const TextTable table = TableCapture::capture(*printedGrid);
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = TableExport::write(table, fileName, error);
    }
    if (!written) {
        TYesNoForm::showMessage(QStringLiteral("輸出失敗: %1").arg(error), this);
        return;
    }
    const QString question =
        QStringLiteral("%1 個資料已成功輸出到%2, 開啟嗎?").arg(table.dataRowCount()).arg(fileName);
    if (TYesNoForm::askYesNo(question, this))
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void TPrintPreviewForm::NoActionExecute()
{
    reject();
}
