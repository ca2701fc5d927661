/*
 * Holds a week of office hours as seven day columns of six HHMM texts, and checks, converts and
 * copies them. validate walks the days from column 1 to 7, and a fresh ShiftCheck walks each day's
 * three start and end row pairs in order. The check carries the last accepted time forward, so no
 * shift may start before the previous one ended, and the first message found stops the whole
 * check. toRecords and fromRecords map each filled start row and the row below it to one
 * OfficeHour, keyed by day column and start row.
 */
#include "OfficeHourGrid.h"

#include <QByteArray>

#include <algorithm>

namespace {

// Both tables are read at position minus 1, so dayHeading takes columns 1 to 7 and slotHeading
// rows 1 to 6.
const char* const dayHeadings[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char* const slotHeadings[] = {"上午上班", "上午下班", "下午上班", "下午下班", "晚上上班", "晚上下班"};
// Only the evening end row may hold 2400, a shift that runs to midnight.
constexpr int eveningEndRow = 6;

bool allDigits(const QString& text)
{
    // Empty text passes, and only ASCII digits count, so isHhmm adds the length test.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isHhmm(const QString& text)
{
    return allDigits(text) && text.size() == 4;
}

int hourOf(const QString& text)
{
    // Expects four digits: "0930" gives 9.
    return text.left(2).toInt();
}

int minuteOf(const QString& text)
{
    // "0930" gives 30.
    return text.mid(2, 2).toInt();
}

// Times compare as their bytes, which for four digits is the order of the times.
bool isBefore(const QString& a, const QString& b)
{
    // Texts of other lengths compare the same way, byte by byte: "930" counts as after "0900",
    // because '9' is greater than '0'.
    return a.toUtf8() < b.toUtf8();
}

int nextDay(int column)
{
    // Wraps the last day back to the first: 7 % 7 + 1 gives 1, and 3 gives 4.
    return column % OfficeHourGrid::dayCount + 1;
}

// Checks one day column. m_previous carries the last accepted time across the day's shifts, so the
// shifts must be walked in order and each instance serves one run.
class ShiftCheck
{
public:
    ShiftCheck(const OfficeHourGrid& grid, int column) : m_grid(grid), m_column(column) {}

    // The message of the day's first faulty shift, or empty.
    QString run()
    {
        // Start rows 1, 3 and 5; each shift's end is on the row below.
        for (int startRow = 1; startRow < OfficeHourGrid::slotCount; startRow += 2) {
            const QString fault = checkShift(startRow);
            if (!fault.isEmpty()) {
                return fault;
            }
        }
        return {};
    }

private:
    // Prefixes the text with the day heading and the slot heading of the row.
    QString said(int row, const QString& text) const
    {
        return OfficeHourGrid::dayHeading(m_column) + OfficeHourGrid::slotHeading(row) + text;
    }

    QString mustFollow(int row, int earlierRow) const
    {
        return said(row, QStringLiteral("時間必須大過") + OfficeHourGrid::slotHeading(earlierRow) +
                             QStringLiteral("時間."));
    }

    // An empty start skips the shift even when its end is filled. The test against m_previous runs
    // before the format tests. m_previous takes the start as soon as the start passes, and takes
    // the end only once every end test passes.
    QString checkShift(int startRow)
    {
        const QString start = m_grid.cell(m_column, startRow);
        if (start.isEmpty()) {
            return {};
        }
        const int endRow = startRow + 1;
        const QString notHhmm = QStringLiteral("時間必須是HHMM字樣.");
        // m_previous is empty for the day's first filled shift, so that shift gets no order test.
        if (!m_previous.isEmpty() && isBefore(start, m_previous)) {
            return mustFollow(startRow, startRow - 1);
        }
        if (!isHhmm(start)) {
            return said(startRow, notHhmm);
        }
        if (hourOf(start) > 23) {
            return said(startRow, QStringLiteral("小時必須少過24."));
        }
        if (minuteOf(start) > 59) {
            return said(startRow, QStringLiteral("分鐘必須少過59."));
        }
        const QString end = m_grid.cell(m_column, endRow);
        // A start with no end is refused, with the format message on the end row.
        if (end.isEmpty()) {
            return said(endRow, notHhmm);
        }
        m_previous = start;
        if (isBefore(end, start)) {
            return mustFollow(endRow, startRow);
        }
        if (!isHhmm(end)) {
            return said(endRow, notHhmm);
        }
        // 2400 is allowed only on row 6. For example 2400 on row 2 is refused, and 2500 is refused
        // on any row.
        if (hourOf(end) > 24 || (hourOf(end) == 24 && endRow != eveningEndRow)) {
            return said(endRow, QStringLiteral("小時必須少過24."));
        }
        if (hourOf(end) == 24) {
            if (minuteOf(end) != 0) {
                return said(endRow, QStringLiteral("小時必須少過24或是2400."));
            }
            // A shift that ends at midnight must carry on at 0000 in the next day's first start
            // row; after column 7 that is column 1.
            const int next = nextDay(m_column);
            if (m_grid.cell(next, 1) != QStringLiteral("0000")) {
                return OfficeHourGrid::dayHeading(next) + OfficeHourGrid::slotHeading(1) +
                       QStringLiteral("時間必須是0000.");
            }
        }
        if (minuteOf(end) > 59) {
            return said(endRow, QStringLiteral("分鐘必須少過59."));
        }
        m_previous = end;
        return {};
    }

    const OfficeHourGrid& m_grid;
    const int m_column;
    QString m_previous;
};

} // namespace

QString OfficeHourGrid::dayHeading(int column)
{
    return QString::fromUtf8(dayHeadings[column - 1]);
}

QString OfficeHourGrid::slotHeading(int row)
{
    return QString::fromUtf8(slotHeadings[row - 1]);
}

QString OfficeHourGrid::cell(int column, int row) const
{
    return m_cells[std::size_t(column - 1)][std::size_t(row - 1)];
}

void OfficeHourGrid::setCell(int column, int row, const QString& text)
{
    m_cells[std::size_t(column - 1)][std::size_t(row - 1)] = text;
}

QString OfficeHourGrid::validate() const
{
    for (int column = 1; column <= dayCount; ++column) {
        const QString fault = ShiftCheck(*this, column).run();
        if (!fault.isEmpty()) {
            return fault;
        }
    }
    return {};
}

// The end is read without checks, so an empty end gives hour and minute 0, since toInt of an empty
// text is 0. period holds the start row, 1, 3 or 5.
std::vector<OfficeHour> OfficeHourGrid::toRecords() const
{
    std::vector<OfficeHour> records;
    for (int column = 1; column <= dayCount; ++column) {
        for (int startRow = 1; startRow < slotCount; startRow += 2) {
            const QString start = cell(column, startRow);
            if (start.isEmpty()) {
                continue;
            }
            const QString end = cell(column, startRow + 1);
            OfficeHour slot;
            slot.week = std::int8_t(column);
            slot.period = std::int8_t(startRow);
            slot.enterHour = std::int8_t(hourOf(start));
            slot.enterMinute = std::int8_t(minuteOf(start));
            slot.leaveHour = std::int8_t(hourOf(end));
            slot.leaveMinute = std::int8_t(minuteOf(end));
            records.push_back(slot);
        }
    }
    return records;
}

OfficeHourGrid OfficeHourGrid::fromRecords(const std::vector<OfficeHour>& records)
{
    // Pads both parts to two digits: hour 9 and minute 5 give "0905".
    const auto hhmm = [](int hour, int minute) {
        return QStringLiteral("%1%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    };
    OfficeHourGrid grid;
    for (const OfficeHour& slot : records) {
        // Records whose week lies outside 1 to 7, or whose period lies outside 1 to 5, are
        // skipped. A later record for the same cells overwrites an earlier one.
        if (slot.week < 1 || slot.week > dayCount || slot.period < 1 || slot.period >= slotCount) {
            continue;
        }
        grid.setCell(slot.week, slot.period, hhmm(slot.enterHour, slot.enterMinute));
        grid.setCell(slot.week, slot.period + 1, hhmm(slot.leaveHour, slot.leaveMinute));
    }
    return grid;
}

// Only presses on row 0 count. A left press on column c from 2 to 7 copies column c-1 into c; a
// right press on c from 1 to 6 copies c+1 into c. A left press on column 1 or a right press on
// column 7 copies nothing.
bool OfficeHourGrid::copyForPress(int row, int column, bool rightButton)
{
    if (row != 0) {
        return false;
    }
    if (!rightButton && column >= 2 && column <= dayCount) {
        copyDay(column - 1, column);
        return true;
    }
    if (rightButton && column >= 1 && column < dayCount) {
        copyDay(column + 1, column);
        return true;
    }
    return false;
}

void OfficeHourGrid::copyDay(int from, int to)
{
    // All six cells are copied, empty ones too, so every old time in the target is replaced.
    m_cells[std::size_t(to - 1)] = m_cells[std::size_t(from - 1)];
}
