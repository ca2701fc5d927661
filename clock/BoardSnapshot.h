#pragma once

#include <QList>
#include <QMetaType>
#include <QStringList>

// The presence board as plain values: computed inside a unit of work on any thread, shown by the window.
struct BoardSnapshot
{
    QList<QStringList> rows; // seven texts per open record, latest clock-in first
    int totalWork = 0;
    int totalLate = 0;
    int maxEmployee = 0;
    int minEmployee = 0;
    int totalEmployee = 0;
    int totalBranch = 0;

    friend bool operator==(const BoardSnapshot&, const BoardSnapshot&) = default;
};

Q_DECLARE_METATYPE(BoardSnapshot)
