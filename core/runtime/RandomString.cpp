/*
 * Builds random text by drawing one character at a time from a fixed alphabet, and request ids by
 * putting such text behind the server-corrected time.
 */
#include "runtime/RandomString.h"

#include "runtime/ServerTime.h"

#include <QRandomGenerator>

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Leaves out the literal's closing zero: 26 + 26 + 10 = 62, so bounded() yields indexes 0 to 61.
constexpr quint32 kAlphabetSize = sizeof(kAlphabet) - 1;
constexpr int kRequestIdRandomLength = 7;
} // namespace

QString randomString(int length)
{
    if (length <= 0)
        return QString();
    QString text(length, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::global();
    QChar *out = text.data();
    for (int i = 0; i < length; ++i)
        out[i] = QLatin1Char(kAlphabet[generator->bounded(kAlphabetSize)]);
    return text;
}

QString generateRequestId()
{
    return QString::number(ServerTime::currentMSecsSinceEpoch()) + randomString(kRequestIdRandomLength);
}
