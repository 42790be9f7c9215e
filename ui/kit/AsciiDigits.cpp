#include "kit/AsciiDigits.h"

namespace AsciiDigits {

bool isDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace AsciiDigits
