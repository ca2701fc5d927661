#pragma once

#include <QString>

#include <optional>

// Numbers typed into the editors and search boxes.
class NumberText
{
public:
    // The digits of `text`, which may hold blanks and commas between them and full-width digits;
    // nothing when it holds anything else or more digits than a stored number takes (nine), so
    // that no number other than the one typed is ever stored.
    static std::optional<QString> number(const QString& text);
};
