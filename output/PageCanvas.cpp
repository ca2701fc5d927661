#include "output/PageCanvas.h"

#include <QFontMetricsF>

namespace {

constexpr int footerPixelSize = 13;
const QColor footerColour(128, 128, 128);

QFont footerFont()
{
    QFont font(QStringLiteral("AR PL UMing TW"));
    font.setFamilies({QStringLiteral("AR PL UMing TW"), QStringLiteral("Noto Sans CJK TC")});
    font.setPixelSize(footerPixelSize);
    return font;
}

QString footerText(int page, int pageCount)
{
    return QStringLiteral("總 %1 頁   第 %2 頁").arg(pageCount).arg(page);
}

} // namespace

PageCanvas::PageCanvas() : m_font(pageFont(QFont()))
{
    clear();
}

PageCanvas::~PageCanvas()
{
    endLayer();
}

void PageCanvas::clear()
{
    endLayer();
    m_pages = {{}};
    m_current = 0;
}

void PageCanvas::setCurrentPage(int index)
{
    endLayer();
    while (pageCount() <= index)
        m_pages.append(QList<Drawing>());
    m_current = index;
}

void PageCanvas::setFont(const QFont& font)
{
    m_font = pageFont(font);
    if (m_painter.isActive())
        m_painter.setFont(m_font);
}

QFont PageCanvas::pageFont(QFont font)
{
    if (font.pixelSize() <= 0)
        font.setPixelSize(qRound(font.pointSizeF() * dotsPerInch / 72));
    return font;
}

void PageCanvas::textOut(double x, double y, const QString& text)
{
    QPainter& page = painter();
    page.drawText(QPointF(x, y + QFontMetricsF(page.font()).ascent()), text);
}

QPainter& PageCanvas::painter()
{
    if (!m_painter.isActive()) {
        m_layer = std::make_unique<QPicture>();
        m_painter.begin(m_layer.get());
        m_painter.setFont(m_font);
    }
    return m_painter;
}

void PageCanvas::endLayer()
{
    if (!m_painter.isActive())
        return;
    m_painter.end();
    m_pages[m_current].append([picture = *m_layer](QPainter& page) { page.drawPicture(0, 0, picture); });
    m_layer.reset();
}

void PageCanvas::addDrawing(Drawing drawing)
{
    endLayer();
    m_pages[m_current].append(std::move(drawing));
}

double PageCanvas::footerTop()
{
    return pageHeight - margin - QFontMetricsF(footerFont()).height();
}

void PageCanvas::renderPage(QPainter& target, int index, bool withMarginLines)
{
    endLayer();
    const QRect device = target.viewport();
    target.save();
    target.scale(device.width() / pageWidth, device.height() / pageHeight);
    for (const Drawing& layer : m_pages.at(index)) {
        target.save();
        layer(target);
        target.restore();
    }
    drawFooter(target, index);
    if (withMarginLines)
        drawMarginLines(target);
    target.restore();
}

void PageCanvas::drawMarginLines(QPainter& target)
{
    target.setPen(QPen(QColor(192, 192, 192), 0, Qt::DotLine));
    target.setBrush(Qt::NoBrush);
    target.drawRect(QRectF(margin, margin, pageWidth - 2 * margin, pageHeight - 2 * margin));
}

void PageCanvas::drawFooter(QPainter& target, int index) const
{
    target.setFont(footerFont());
    target.setPen(footerColour);
    const QRectF line(margin, footerTop(), pageWidth - 2 * margin, pageHeight - margin - footerTop());
    target.drawText(line, Qt::AlignHCenter | Qt::AlignTop, footerText(index + 1, pageCount()));
}
