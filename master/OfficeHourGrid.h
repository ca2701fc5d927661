#pragma once

#include "store/OfficeHour.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// A position's office hours as the editor shows them: weekday columns 1 (Sunday) to 7, slot rows
// 1 to 6 (start and end of the morning, afternoon and evening shift), each cell four digits HHMM
// or empty. Row 0 and column 0 are the headings.
class OfficeHourGrid
{
public:
    static constexpr int dayCount = 7;
    static constexpr int slotCount = 6;

    static QString dayHeading(int column);
    static QString slotHeading(int row);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);

    // Empty when every shift is sound, else the message about the first fault.
    QString validate() const;
    // One record per shift with a start, Sunday first, each day morning to evening.
    std::vector<OfficeHour> toRecords() const;
    static OfficeHourGrid fromRecords(const std::vector<OfficeHour>& records);

    // A mouse press on heading cell (row, column): the left button copies the day before into a
    // weekday, the right button the day after. False when the press copies nothing.
    bool copyForPress(int row, int column, bool rightButton);

    bool operator==(const OfficeHourGrid&) const = default;

private:
    void copyDay(int from, int to);

    std::array<std::array<QString, slotCount>, dayCount> m_cells;
};
