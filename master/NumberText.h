#pragma once

#include <QString>

// Numbers typed into the editors and search boxes.
class NumberText
{
public:
    // Only the ASCII digits of `text`, of which the last nine: what fits a stored number.
    static QString clean(const QString& text);
};
