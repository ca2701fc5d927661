#pragma once

#include <QFont>
#include <QList>
#include <QPainter>
#include <QPicture>

#include <functional>
#include <memory>

// A4 pages measured in 96-dpi pixels from the paper's top-left corner, with 5 mm margins and the
// page-count footer. Drawing goes to the current page; moving to a page that exists keeps what it
// holds. Pages are recorded as pictures, or kept as drawing functions for bulky content, and
// replayed onto the screen or a printer.
class PageCanvas
{
public:
    using Drawing = std::function<void(QPainter& page)>;

    static constexpr double dotsPerInch = 96;
    static constexpr double pixelsPerMillimetre = dotsPerInch / 25.4;
    static constexpr double pageWidth = 210 * pixelsPerMillimetre;
    static constexpr double pageHeight = 297 * pixelsPerMillimetre;
    static constexpr double margin = 5 * pixelsPerMillimetre;

    PageCanvas();
    ~PageCanvas();
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    // Back to one empty page.
    void clear();
    int pageCount() const { return int(m_pages.size()); }
    // Index from 0 of the page drawn on.
    int currentPage() const { return m_current; }
    // Makes the page current, adding empty pages up to it as needed.
    void setCurrentPage(int index);
    void newPage() { setCurrentPage(m_current + 1); }

    // A font given in points takes its size in pixels at 96 dpi.
    void setFont(const QFont& font);
    QFont font() const { return m_font; }
    // Text with its top-left corner at (x, y).
    void textOut(double x, double y, const QString& text);
    // The current page's painter, holding the canvas font.
    QPainter& painter();
    // Adds drawing that is run, in page pixels, each time the current page is shown or printed.
    void addDrawing(Drawing drawing);
    // The top of the footer: nothing of a page's own content should reach below it.
    static double footerTop();

    // Replays page index scaled so that the A4 page fills target's viewport; the margins show as
    // dotted lines on screen.
    void renderPage(QPainter& target, int index, bool withMarginLines);
    static QFont pageFont(QFont font);

private:
    void endLayer();
    void drawFooter(QPainter& target, int index) const;
    static void drawMarginLines(QPainter& target);

    // A page is what was drawn onto it: a picture per stay of the painter on it, and drawings.
    QList<QList<Drawing>> m_pages;
    int m_current = 0;
    QFont m_font;
    std::unique_ptr<QPicture> m_layer;
    QPainter m_painter;
};
