#include "runtime/Passcode.h"

#include "runtime/MainSettings.h"

#include <QCryptographicHash>

namespace Passcode {

QString digestText(const QString &passcode)
{
    QByteArray digest = QCryptographicHash::hash(passcode.toUtf8(), QCryptographicHash::Sha1);
    const int zero = digest.indexOf('\0');
    if (zero >= 0)
        digest.truncate(zero);
    return QString::fromUtf8(digest);
}

bool matches(const MainSettings &settings, const QString &entered)
{
    return settings.hasPasscode() && digestText(entered) == settings.password();
}

} // namespace Passcode
