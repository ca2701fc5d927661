/*
 * Normalises typed number text into ASCII digits. Full-width digits are converted, while ASCII,
 * full-width and ideographic spaces and commas are dropped. Any other character, or more than nine
 * digits, gives nothing. For example, "１２,３" gives "123", and empty text gives an empty string
 * rather than nothing.
 */
#include "NumberText.h"

namespace {

// Nine digits keep every result below 1,000,000,000, which fits a signed 32-bit int.
constexpr int maxDigits = 9;

bool isSeparator(QChar c)
{
    return c == u' ' || c == u',' || c == u'\u3000' || c == u'\uFF0C';
}

} // namespace

std::optional<QString> NumberText::number(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
        } else if (c >= u'\uFF10' && c <= u'\uFF19') {
            // Full-width digits map by their offset from U+FF10, e.g. U+FF15 becomes '5'.
            digits += QChar(u'0' + (c.unicode() - u'\uFF10'));
        } else if (!isSeparator(c)) {
            return std::nullopt;
        }
    }
    if (digits.size() > maxDigits) {
        return std::nullopt;
    }
    return digits;
}
