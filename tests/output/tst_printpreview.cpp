/*
 * Qt Test cases for the print preview form. They cover grids that run over several pages, narrow
 * columns, page navigation, page-number entry, zoom steps, printing a page range to PDF, drawing
 * form controls, and CSV export. Printed results are checked by running the pdfinfo and pdftotext
 * tools and matching their standard output with regular expressions, or by drawing a page into an
 * image and probing pixels. DialogRecorder collects message texts and supplies yes/no answers.
 * PreviewForTest replaces the save-file dialog with a fixed name, so print and export run without
 * user input.
 */
#include "DialogRecorder.h"
#include "TestEnvironment.h"
#include "gui/TYesNoForm.h"
#include "output/PageCanvas.h"
#include "output/TPrintPreviewForm.h"

#include "TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

namespace {

// A preview whose save dialog answers with a fixed file name.
class PreviewForTest : public TPrintPreviewForm
{
public:
    // File name handed back by every save dialog; tests set it before clicking print,
    // print-current or export.
    QString chosenFile;

protected:
    // Ignores the suggested name and returns chosenFile unchanged, so no dialog is shown.
    QString chooseSaveFileName(const QString&) override { return chosenFile; }
};

// Runs the program to completion under QProcess's default wait and returns only standard output,
// decoded as UTF-8. Standard error is discarded, so a failed or missing tool yields an empty
// string.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPageCount(const QString& file)
{
    // Compiled once and reused. A pdfinfo line such as "Pages:    3" captures 3; with no match the
    // capture is empty and toInt gives 0.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(run(QStringLiteral("pdfinfo"), {file})).captured(1).toInt();
}

QString pdfPageText(const QString& file, int page)
{
    const QString number = QString::number(page);
    // Passing the same number to -f and -l limits output to one page. -layout keeps words in
    // reading order across a line, which the footer regexes rely on. "-" writes to stdout.
    return run(QStringLiteral("pdftotext"), {"-f", number, "-l", number, "-layout", file, "-"});
}

// Top of the first occurrence of word on a page of the PDF, in 96-dpi pixels; -1 when absent.
double wordTop(const QString& file, int page, const QString& word)
{
    const QString number = QString::number(page);
    // -bbox emits one element per word, with yMin/xMin/yMax/xMax attributes in PDF points.
    const QString boxes = run(QStringLiteral("pdftotext"), {"-bbox", "-f", number, "-l", number, file, "-"});
    // Matches the yMin of the first element whose text is exactly the escaped word, so a word that
    // only contains it does not match.
    const QRegularExpression pattern(
        QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>%1<").arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch match = pattern.match(boxes);
    // Points become 96-dpi pixels by multiplying by 96/72; a yMin of 90 pt gives 120 px, the grid
    // top used in the first test.
    return match.hasMatch() ? match.captured(1).toDouble() * 96 / 72 : -1;
}

// Builds a table owned by owner, with one column per width, headers labelled 欄0, 欄1… and cells
// "r<row>c<column>".
QTableWidget* makeGrid(int dataRows, const QList<int>& widths, QWidget* owner)
{
    auto* grid = new QTableWidget(dataRows, int(widths.size()), owner);
    // Lowering the minimum section size keeps tiny widths such as 3 from being raised by the
    // header, which the narrow-column test depends on.
    grid->horizontalHeader()->setMinimumSectionSize(0);
    QStringList header;
    for (int column = 0; column < widths.size(); ++column) {
        header.append(QStringLiteral("欄%1").arg(column));
        grid->setColumnWidth(column, widths.at(column));
    }
    grid->setHorizontalHeaderLabels(header);
    for (int row = 0; row < dataRows; ++row) {
        for (int column = 0; column < widths.size(); ++column)
            grid->setItem(row, column, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
    }
    return grid;
}

QString panelText(const TPrintPreviewForm& form, const char* name)
{
    // Status bar panels are found by object name, e.g. "panel0" for the total and "panel1" for the
    // current page.
    return form.StatusBar1->findChild<QLabel*>(QLatin1String(name))->text();
}

QImage renderPage(TPrintPreviewForm& form, int index)
{
    // One page at PageCanvas size, filled white first so anything the canvas does not draw reads
    // as white in the probes.
    QImage image(qRound(PageCanvas::pageWidth), qRound(PageCanvas::pageHeight), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    form.canvas().renderPage(painter, index, false);
    return image;
}

// Searches a 5×5 square around the point and counts a pixel as dark when its grey level is below
// 100, which tolerates a pixel or two of antialiasing or offset.
bool hasDarkPixelNear(const QImage& image, QPoint at)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (qGray(image.pixel(at + QPoint(dx, dy))) < 100)
                return true;
        }
    }
    return false;
}

} // namespace

class PrintPreviewTest : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before it creates the application object, so the environment is
    // set up before any widget exists.
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void longGridRepeatsHeaderAndFooter();
    void narrowColumnsPrintedAndExported();
    void pageButtonsFollowPage();
    void fromPageChecksRange_data();
    void fromPageChecksRange();
    void zoomOutStopsAtStep();
    void printButtonPrintsRangeToPdf();
    void formPrintsBoxesCirclesFramesAndLongMemo();
    void exportCsvAsksBeforeReplacing();
    void exportWithoutGridRefused();
    void normalSizeWhereNotMaximised();
};

// 120 rows force at least three pages. Page 1 keeps the title and the grid at y 120. Later pages
// repeat the header 15 mm from the top without the title. Every page carries the "總 N 頁 第 p 頁"
// footer, and the last row appears on the final page.
void PrintPreviewTest::longGridRepeatsHeaderAndFooter()
{
    TempFolder folder;
    PreviewForTest form;
    QTableWidget* grid = makeGrid(120, {80, 200, 100}, &form);
    form.canvas().textOut(50, 80, QStringLiteral("出勤報表"));
    form.placeGrid(55, 120, grid);
    const int pages = form.pageCount();
    QVERIFY(pages >= 3);
    form.show();
    QCOMPARE(panelText(form, "panel0"), QStringLiteral("總 %1 頁").arg(pages));
    QCOMPARE(panelText(form, "panel1"), QStringLiteral("第 1 頁"));
    // The "to" page box is prefilled with the page count, so printing defaults to the whole
    // document.
    QCOMPARE(form.toPage->text(), QString::number(pages));

    QString error;
    const QString pdf = folder.file("grid.pdf");
    QVERIFY2(form.printToPdf(pdf, 1, pages, error), qPrintable(error));
    QCOMPARE(pdfPageCount(pdf), pages);
    const double continuationTop = 15 * PageCanvas::pixelsPerMillimetre;
    // Header word top must be within 8 px of the grid's y of 120.
    QVERIFY(qAbs(wordTop(pdf, 1, "欄1") - 120) < 8);
    QVERIFY(wordTop(pdf, 1, "出勤報表") >= 0);
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfPageText(pdf, page);
        const QRegularExpression footer(
            QStringLiteral("總\\s+%1\\s+頁\\s+第\\s+%2\\s+頁").arg(pages).arg(page));
        QVERIFY2(text.contains(footer), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("欄0")));
        if (page > 1) {
            QVERIFY(qAbs(wordTop(pdf, page, "欄1") - continuationTop) < 8);
            QVERIFY(!text.contains(QStringLiteral("出勤報表")));
        }
    }
    QVERIFY(pdfPageText(pdf, pages).contains(QStringLiteral("r119c2")));
}

// A 3-pixel column is left out of both print and CSV. The 5-pixel column still reaches the PDF:
// its word has a box even though its text need not be readable. The CSV holds only the 90-pixel
// column, written with a UTF-8 byte-order mark and CRLF endings.
void PrintPreviewTest::narrowColumnsPrintedAndExported()
{
    TempFolder folder;
    DialogRecorder dialogs(false);
    PreviewForTest form;
    QTableWidget* grid = makeGrid(2, {3, 5, 90}, &form);
    QCOMPARE(grid->columnWidth(0), 3);
    form.placeGrid(50, 100, grid);
    // Placing the grid must leave its column widths as they were.
    QCOMPARE(grid->columnWidth(0), 3);

    QString error;
    const QString pdf = folder.file("narrow.pdf");
    QVERIFY2(form.printToPdf(pdf, 1, 1, error), qPrintable(error));
    const QString printed = pdfPageText(pdf, 1);
    QVERIFY(!printed.contains(QStringLiteral("r0c0")));
    QVERIFY(printed.contains(QStringLiteral("r0c2")));
    QVERIFY(wordTop(pdf, 1, "r0c1") >= 0);

    form.chosenFile = folder.file("narrow.csv");
    form.exportButtonClick();
    QFile csv(form.chosenFile);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), QByteArray("\xEF\xBB\xBF欄2\r\nr0c2\r\nr1c2\r\n"));
}

// An empty form has one page, so all four navigation buttons are off. Setting page index 4 creates
// five pages, yet showing opens on page 1. The buttons then enable according to whether earlier or
// later pages exist.
void PrintPreviewTest::pageButtonsFollowPage()
{
    {
        TPrintPreviewForm onePage;
        onePage.show();
        for (QPushButton* button : {onePage.uFirst, onePage.uPrevious, onePage.uNext, onePage.uLast})
            QVERIFY(!button->isEnabled());
    }
    TPrintPreviewForm form;
    form.canvas().setCurrentPage(4);
    form.show();
    const auto buttons = [&form] {
        return QList<bool>{form.uFirst->isEnabled(), form.uPrevious->isEnabled(), form.uNext->isEnabled(),
                           form.uLast->isEnabled()};
    };
    QCOMPARE(form.pageCount(), 5);
    QCOMPARE(buttons(), (QList<bool>{false, false, true, true}));
    form.uNext->click();
    QCOMPARE(form.currentPage(), 2);
    QCOMPARE(buttons(), (QList<bool>{true, true, true, true}));
    form.uLast->click();
    QCOMPARE(form.currentPage(), 5);
    QCOMPARE(buttons(), (QList<bool>{true, true, false, false}));
    QCOMPARE(panelText(form, "panel1"), QStringLiteral("第 5 頁"));
    form.uPrevious->click();
    QCOMPARE(form.currentPage(), 4);
    QCOMPARE(buttons(), (QList<bool>{true, true, true, true}));
    form.uFirst->click();
    QCOMPARE(form.currentPage(), 1);
    QCOMPARE(buttons(), (QList<bool>{false, false, true, true}));
}

// Each row gives the typed text, the expected message ("" means none) and the page shown
// afterwards. 0 and 99 are refused with a message, 3 is accepted, and non-numeric text is ignored
// without a message.
void PrintPreviewTest::fromPageChecksRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("page");
    QTest::newRow("zero") << "0"
                          << "頁數不能少過零." << 1;
    QTest::newRow("beyond") << "99"
                            << "頁數不能太過總頁數." << 1;
    QTest::newRow("three") << "3"
                           << "" << 3;
    QTest::newRow("not a number") << "x"
                                  << "" << 1;
}

void PrintPreviewTest::fromPageChecksRange()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, page);
    DialogRecorder dialogs(false);
    TPrintPreviewForm form;
    form.canvas().setCurrentPage(4);
    form.show();
    form.fromPage->setText(typed);
    // Return in the box triggers the jump; the typed text stays in the box in every case.
    QTest::keyClick(form.fromPage, Qt::Key_Return);
    QCOMPARE(dialogs.texts, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(form.currentPage(), page);
    QCOMPARE(panelText(form, "panel1"), QStringLiteral("第 %1 頁").arg(page));
    QCOMPARE(form.fromPage->text(), typed);
}

// Zoom starts at 80 and drops 10 per click down to a floor of 10. At 10 the preview widget's
// factor is 0.1. One zoom-in from 10 gives 20.
void PrintPreviewTest::zoomOutStopsAtStep()
{
    TPrintPreviewForm form;
    form.show();
    QCOMPARE(form.zoom(), 80);
    QList<int> seen;
    for (int click = 0; click < 9; ++click) {
        form.zoomOut->click();
        seen.append(form.zoom());
    }
    QCOMPARE(seen, (QList<int>{70, 60, 50, 40, 30, 20, 10, 10, 10}));
    QCOMPARE(form.GmPreview1->zoomFactor(), 0.1);
    form.zoomIn->click();
    QCOMPARE(form.zoom(), 20);
}

void PrintPreviewTest::printButtonPrintsRangeToPdf()
{
    TempFolder folder;
    DialogRecorder dialogs(false);
    PreviewForTest form;
    for (int page = 0; page < 4; ++page) {
        form.canvas().setCurrentPage(page);
        form.canvas().textOut(100, 100, QStringLiteral("page%1").arg(page + 1));
    }
    form.show();
    // The last printer entry is chosen; with chosenFile set, the test expects output to land in
    // that PDF.
    form.printer->setCurrentIndex(form.printer->count() - 1);
    form.chosenFile = folder.file("range.pdf");
    form.fromPage->setText("2");
    // A "to" page of 99 is clamped to the four existing pages, so pages 2–4 give three PDF pages.
    // The footer keeps the document numbering: total 4, page 2.
    form.toPage->setText("99");
    form.printButton->click();
    QCOMPARE(pdfPageCount(form.chosenFile), 3);
    QVERIFY(pdfPageText(form.chosenFile, 1).contains("page2"));
    QVERIFY(pdfPageText(form.chosenFile, 1)
                .contains(QRegularExpression(QStringLiteral("總\\s+4\\s+頁\\s+第\\s+2\\s+頁"))));

    form.uLast->click();
    // From here on, questions are answered yes, so the existing PDF is replaced by the single
    // current page.
    dialogs.answer = true;
    form.printCurrentButton->click();
    QCOMPARE(dialogs.texts, QStringList{"檔案存在, 取代它嗎?"});
    QCOMPARE(pdfPageCount(form.chosenFile), 1);
    QVERIFY(pdfPageText(form.chosenFile, 1).contains("page4"));

    // Non-numeric page text is rejected, with the error text recorded as the last message.
    form.toPage->setText("abc");
    form.printButton->click();
    QCOMPARE(dialogs.texts.last(), QStringLiteral("'abc' is not a valid integer value"));
}

// Controls are laid out on an editor widget and copied onto the canvas 50 pixels lower. Ticked
// boxes and selected radios are drawn filled. Password text, grey-text labels and hidden controls
// are left out. An 80-line plain-text memo runs past page 1, while the "after" label stays on page
// 1.
void PrintPreviewTest::formPrintsBoxesCirclesFramesAndLongMemo()
{
    TempFolder folder;
    QWidget editor;
    editor.resize(700, 900);
    QFont font(QStringLiteral("AR PL UMing TW"));
    font.setPixelSize(16);
    editor.setFont(font);
    auto place = [&editor](QWidget* control, int left, int top, int width, int height) {
        control->setParent(&editor);
        control->setGeometry(left, top, width, height);
    };
    auto* married = new QCheckBox(QStringLiteral("已婚"));
    married->setChecked(true);
    place(married, 40, 20, 100, 22);
    place(new QCheckBox(QStringLiteral("離職")), 200, 20, 100, 22);
    auto* male = new QRadioButton(QStringLiteral("男"));
    male->setChecked(true);
    place(male, 40, 60, 80, 22);
    place(new QRadioButton(QStringLiteral("女")), 200, 60, 80, 22);
    auto* group = new QGroupBox(QStringLiteral("緊急聯絡人"));
    place(group, 20, 100, 400, 80);
    auto* person = new QLineEdit(QStringLiteral("陳太"));
    person->setParent(group);
    person->setGeometry(20, 30, 150, 24);
    auto* password = new QLineEdit(QStringLiteral("secret99"));
    password->setEchoMode(QLineEdit::Password);
    place(password, 40, 200, 150, 24);
    auto* note = new QLabel(QStringLiteral("greynote"));
    QPalette grey = note->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    note->setPalette(grey);
    place(note, 220, 200, 150, 24);
    place(new QLabel(QStringLiteral("地址:")), 40, 240, 60, 24);
    auto* hidden = new QLineEdit(QStringLiteral("hiddenedit"));
    place(hidden, 300, 240, 100, 24);
    hidden->hide();
    QStringList lines;
    for (int line = 0; line < 80; ++line)
        lines.append(QStringLiteral("line%1").arg(line));
    auto* address = new QPlainTextEdit(lines.join(u'\n'));
    place(address, 120, 240, 400, 100);
    place(new QLabel(QStringLiteral("after")), 40, 400, 60, 24);

    PreviewForTest form;
    // Every probe below adds 50 to the control's y; e.g. the check boxes at y 20 are probed around
    // y 70.
    form.placeControls(&editor, 0, 50);
    QCOMPARE(form.pageCount(), 2);

    const QImage page = renderPage(form, 0);
    QVERIFY(hasDarkPixelNear(page, QPoint(40 - 5, 70 + 12)));   // tick in the ticked box
    QVERIFY(!hasDarkPixelNear(page, QPoint(200 - 5, 70 + 12))); // none in the other
    QVERIFY(hasDarkPixelNear(page, QPoint(200 - 10, 70 + 10))); // its square
    QVERIFY(hasDarkPixelNear(page, QPoint(40 + 10, 110 + 10))); // filled circle
    QVERIFY(!hasDarkPixelNear(page, QPoint(200 + 10, 110 + 10)));
    QVERIFY(hasDarkPixelNear(page, QPoint(200 + 3, 110 + 10)));           // its circle
    // Exact pixel on the group box's bottom edge: x 20+200 is mid-width and y 150+80 is its
    // bottom, expected in light grey 192.
    QCOMPARE(page.pixelColor(20 + 200, 150 + 80), QColor(192, 192, 192)); // group frame

    QString error;
    const QString pdf = folder.file("form.pdf");
    QVERIFY2(form.printToPdf(pdf, 1, 2, error), qPrintable(error));
    const QString first = pdfPageText(pdf, 1);
    const QString second = pdfPageText(pdf, 2);
    for (const char* shown : {"已婚", "離職", "男", "女", "緊急聯絡人", "陳太", "地址:", "after", "line0"})
        QVERIFY2(first.contains(QString::fromUtf8(shown)), shown);
    for (const char* absent : {"secret99", "greynote", "hiddenedit", "line79"})
        QVERIFY2(!first.contains(QString::fromUtf8(absent)), absent);
    QVERIFY(second.contains("line79"));
    QVERIFY(!second.contains("after"));
    // Line height of the memo as PageCanvas lays it out, from its page font derived from the
    // editor font.
    const double lineHeight = QFontMetricsF(PageCanvas::pageFont(font)).height();
    static const QRegularExpression firstLine(QStringLiteral("line(\\d+)"));
    // The memo's first line on page 2 should start one line height below the top offset of 50,
    // within 4 px.
    const int firstOnSecond = firstLine.match(second).captured(1).toInt();
    QVERIFY(qAbs(wordTop(pdf, 2, QStringLiteral("line%1").arg(firstOnSecond)) - (50 + lineHeight)) < 4);
}

// First export: the file already holds "keep" and the recorder answers no, so the file must stay
// as it was.
void PrintPreviewTest::exportCsvAsksBeforeReplacing()
{
    TempFolder folder;
    DialogRecorder dialogs(false);
    PreviewForTest form;
    QTableWidget* grid = makeGrid(3, {80, 80}, &form);
    grid->item(1, 1)->setText(QStringLiteral("遲到, 5 分鐘"));
    form.placeGrid(50, 100, grid);
    form.chosenFile = folder.file("out.csv");
    QFile existing(form.chosenFile);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();

    form.exportButtonClick();
    QCOMPARE(dialogs.texts, QStringList{"檔案存在, 取代它嗎?"});
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep"));
    existing.close();

    dialogs.texts.clear();
    dialogs.answer = true;
    form.chosenFile = folder.file("out.csv");
    // The hook records each question into the same list. It answers yes only to the first one, so
    // the file is replaced and the offer to open it is declined.
    TYesNoForm::setHook([&dialogs](const QString& text, bool) {
        dialogs.texts.append(text);
        return dialogs.texts.size() == 1; // replace yes, open no
    });
    form.exportButtonClick();
    QCOMPARE(dialogs.texts,
             (QStringList{"檔案存在, 取代它嗎?",
                          QStringLiteral("3 個資料已成功輸出到%1, 開啟嗎?").arg(form.chosenFile)}));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    // A field containing a comma is wrapped in double quotes; the other fields are written bare.
    QCOMPARE(existing.readAll(),
             QByteArray("\xEF\xBB\xBF欄0,欄1\r\nr0c0,r0c1\r\nr1c0,\"遲到, 5 分鐘\"\r\nr2c0,r2c1\r\n"));
}

// With no grid placed, export shows a refusal message and creates no file.
void PrintPreviewTest::exportWithoutGridRefused()
{
    TempFolder folder;
    DialogRecorder dialogs(false);
    PreviewForTest form;
    form.chosenFile = folder.file("none.csv");
    form.exportButtonClick();
    QCOMPARE(dialogs.texts, QStringList{"無法使用這功能."});
    QVERIFY(!QFile::exists(form.chosenFile));
}

// Where the desktop does not maximise it, the preview opens at a size a page can be read in.
void PrintPreviewTest::normalSizeWhereNotMaximised()
{
    TPrintPreviewForm form;
    // The form starts maximised; clearing that state tests the size it falls back to.
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    form.setWindowState(Qt::WindowNoState);
    form.show();
    // Waiting for exposure lets the window manager apply the final geometry before it is measured.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(form.height() >= 480 && form.width() >= 640,
             qPrintable(QStringLiteral("%1 x %2").arg(form.width()).arg(form.height())));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PrintPreviewTest)
#include "tst_printpreview.moc"
