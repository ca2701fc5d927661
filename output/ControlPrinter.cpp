/*
 * Prints a Qt form by walking its child widgets and drawing each on a PageCanvas at its geometry
 * plus an offset. placeControls goes through a parent's children, putting the canvas back on its
 * starting page before each one. placeControl picks a drawing by the control's class.
 * placeContainer draws a frame and caption for groups and plain frames, then recurses with the
 * container's printed corner as the new offset. Grids go to the caller's placer; only memos break
 * onto new pages here.
 */
#include "output/ControlPrinter.h"

#include "output/PageCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>

namespace {

// Labels whose text colour is exactly this grey are left off the page; see placeLabel.
const QColor greyNote(128, 128, 128);
const QColor silver(192, 192, 192);
constexpr double memoPageEnd = 80;
constexpr int memoContinuationTop = 50;

// Hidden only when someone hid it: the form need not be on screen to be printed.
bool isShown(const QWidget& control)
{
    // A control counts as hidden only if it is hidden and show or hide was called on it
    // explicitly, so a child that merely has not been shown yet still prints.
    return !(control.isHidden() && control.testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void textRightAligned(PageCanvas& canvas, double right, double top, const QString& text)
{
    canvas.textOut(right - QFontMetricsF(canvas.font()).horizontalAdvance(text), top, text);
}

void alignedText(PageCanvas& canvas, const QRect& box, Qt::Alignment alignment, const QString& text)
{
    // QRect::right() is left + width - 1, so +1 gives the true right edge: left 10, width 100
    // gives 110.
    if (alignment & Qt::AlignRight)
        textRightAligned(canvas, box.right() + 1, box.top(), text);
    else
        canvas.textOut(box.left(), box.top(), text);
}

QString shownText(const QLineEdit& edit)
{
    // A password prints as its mask, never in the clear.
    return edit.echoMode() == QLineEdit::Normal ? edit.text() : edit.displayText();
}

QStringList memoLines(const QWidget& control)
{
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&control))
        return plain->toPlainText().split(u'\n');
    return qobject_cast<const QTextEdit*>(&control)->toPlainText().split(u'\n');
}

// Lines run down from the control's top; past the page's last 80 pixels the text goes on
// one line below y 50 of the next page.
void placeMemo(PageCanvas& canvas, const QStringList& lines, const QRect& at)
{
    const double lineHeight = QFontMetricsF(canvas.font()).height();
    double top = at.top();
    int first = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const double lineTop = top + (i - first) * lineHeight;
        canvas.textOut(at.left(), lineTop, lines.at(i));
        // The break is tested after a line is drawn, so that line may lie within the last 80
        // pixels; the next line then lands at 50 + lineHeight on the new page, e.g. 70 for a
        // 20-pixel line, and no page follows the last line.
        if (lineTop > PageCanvas::pageHeight - memoPageEnd && i + 1 < lines.size()) {
            canvas.newPage();
            first = i;
            top = memoContinuationTop;
        }
    }
}

void placeCheckBox(PageCanvas& canvas, const QCheckBox& box, const QRect& at)
{
    canvas.textOut(at.left() + 20, at.top(), box.text());
    QPainter& painter = canvas.painter();
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A 20-pixel box centred on the control's left edge, with the text 20 pixels right of that
    // edge; a check adds a two-stroke tick inside.
    painter.drawRect(QRectF(at.left() - 10, at.top(), 20, 20));
    if (box.isChecked()) {
        const QPointF corner(at.left() - 3, at.top() + 17);
        painter.drawLine(QPointF(at.left() - 7, at.top() + 7), corner);
        painter.drawLine(corner, QPointF(at.left() + 7, at.top() + 3));
    }
    painter.restore();
}

void placeRadioButton(PageCanvas& canvas, const QRadioButton& button, const QRect& at)
{
    canvas.textOut(at.left() + 23, at.top(), button.text());
    QPainter& painter = canvas.painter();
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A 14-pixel circle from left + 3 with the text at left + 23; when checked, a 6-pixel dot
    // fills its centre at (left + 10, top + 10).
    painter.drawEllipse(QRectF(at.left() + 3, at.top() + 3, 14, 14));
    if (button.isChecked()) {
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(at.left() + 7, at.top() + 7, 6, 6));
    }
    painter.restore();
}

void placeLabel(PageCanvas& canvas, const QLabel& label, const QRect& at)
{
    const QPixmap picture = label.pixmap();
    // A label with a picture prints only the picture, at half its device-independent size, and
    // never its text.
    if (!picture.isNull()) {
        const QSizeF half = picture.deviceIndependentSize() / 2;
        canvas.painter().drawPixmap(QRectF(at.topLeft(), half), picture, QRectF(picture.rect()));
        return;
    }
    if (label.palette().color(label.foregroundRole()) == greyNote)
        return;
    alignedText(canvas, at, label.alignment(), label.text());
}

void placeDate(PageCanvas& canvas, const QDateTimeEdit& edit, const QRect& at)
{
    const QLocale locale = edit.locale();
    // An edit showing any date section prints just the date in the locale's short form; otherwise
    // it prints just the time.
    const bool hasDate = edit.displayedSections() & QDateTimeEdit::DateSections_Mask;
    canvas.textOut(at.left(), at.top(),
                   hasDate ? locale.toString(edit.date(), QLocale::ShortFormat)
                           : locale.toString(edit.time(), QLocale::ShortFormat));
}

void placeLine(PageCanvas& canvas, const QFrame& frame, const QRect& at)
{
    QPainter& painter = canvas.painter();
    painter.save();
    painter.setPen(frame.palette().color(QPalette::WindowText));
    if (frame.frameShape() == QFrame::HLine) {
        // Horizontal lines run across the middle of the box, vertical lines down its middle.
        const double middle = at.top() + at.height() / 2.0;
        painter.drawLine(QPointF(at.left(), middle), QPointF(at.left() + at.width(), middle));
    } else {
        const double middle = at.left() + at.width() / 2.0;
        painter.drawLine(QPointF(middle, at.top()), QPointF(middle, at.top() + at.height()));
    }
    painter.restore();
}

} // namespace

ControlPrinter::ControlPrinter(PageCanvas& canvas, GridPlacer placeGrid)
    : m_canvas(canvas), m_placeGrid(std::move(placeGrid))
{
}

void ControlPrinter::placeControls(const QWidget* window, int x, int y)
{
    const int page = m_canvas.currentPage();
    for (const QObject* child : window->children()) {
        const auto* control = qobject_cast<const QWidget*>(child);
        // Non-widget children and child windows, such as owned dialogs, are not part of the
        // printed form.
        if (!control || control->isWindow())
            continue;
        if (m_canvas.currentPage() != page)
            m_canvas.setCurrentPage(page);
        placeControl(control, x, y);
    }
}

void ControlPrinter::placeControl(const QWidget* control, int x, int y)
{
    // A hidden container drops its whole subtree.
    if (!isShown(*control))
        return;
    // Geometry is relative to the parent, so the offset turns it into a page position.
    const QRect at = control->geometry().translated(x, y);
    m_canvas.setFont(control->font());
    // Order matters: grids, memos and QLabel all derive from QFrame, so they must be matched
    // before the QFrame branch.
    if (const auto* grid = qobject_cast<const QTableView*>(control))
        m_placeGrid(at.left(), at.top(), const_cast<QTableView*>(grid));
    else if (qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control))
        placeMemo(m_canvas, memoLines(*control), at);
    else if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        alignedText(m_canvas, at, edit->alignment(), shownText(*edit));
    else if (const auto* combo = qobject_cast<const QComboBox*>(control))
        m_canvas.textOut(at.left(), at.top(), combo->currentText());
    else if (const auto* checkBox = qobject_cast<const QCheckBox*>(control))
        placeCheckBox(m_canvas, *checkBox, at);
    else if (const auto* radio = qobject_cast<const QRadioButton*>(control))
        placeRadioButton(m_canvas, *radio, at);
    else if (const auto* date = qobject_cast<const QDateTimeEdit*>(control))
        placeDate(m_canvas, *date, at);
    else if (const auto* group = qobject_cast<const QGroupBox*>(control))
        placeContainer(group, x, y, true, group->title());
    else if (const auto* label = qobject_cast<const QLabel*>(control))
        placeLabel(m_canvas, *label, at);
    else if (const auto* frame = qobject_cast<const QFrame*>(control)) {
        // Only an exact QFrame becomes a container, framed unless NoFrame; other QFrame subclasses
        // print nothing, and only an exact QWidget becomes an unframed container.
        if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
            placeLine(m_canvas, *frame, at);
        else if (frame->metaObject() == &QFrame::staticMetaObject)
            placeContainer(frame, x, y, frame->frameShape() != QFrame::NoFrame, QString());
    } else if (control->metaObject() == &QWidget::staticMetaObject)
        placeContainer(control, x, y, false, QString());
}

void ControlPrinter::placeContainer(const QWidget* container, int x, int y, bool framed,
                                    const QString& caption)
{
    const QRect at = container->geometry().translated(x, y);
    QPainter& painter = m_canvas.painter();
    if (framed) {
        painter.save();
        painter.setPen(silver);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(at.left(), at.top(), at.width(), at.height()));
        painter.restore();
    }
    if (!caption.isEmpty()) {
        // The caption's white ground breaks the frame line, as on screen.
        painter.save();
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(Qt::white);
        // The caption sits 20 pixels in and 7 above the frame, padded with a space on each side.
        m_canvas.textOut(at.left() + 20, at.top() - 7, QLatin1Char(' ') + caption + QLatin1Char(' '));
        painter.restore();
    }
    // Children recurse with the container's printed corner as their offset, since their geometry
    // is relative to it.
    placeControls(container, at.left(), at.top());
}
