#include "NumberText.h"

namespace {

constexpr int maxDigits = 9;

} // namespace

QString NumberText::clean(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
        }
    }
    return digits.right(maxDigits);
}
