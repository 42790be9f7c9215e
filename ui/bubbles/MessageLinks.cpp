/*
 * Sorts a clicked link by its text and scheme into an action, which the caller carries out.
 * Mentions are tested first, then the service's own address, then the schemes the desktop may
 * open, and whatever is left is ignored. The host is shared by all callers, so a change to it
 * affects the next click anywhere.
 */
#include "bubbles/MessageLinks.h"

#include <QStringList>

namespace {

const char kDefaultServiceHost[] = "kelvaniplus.com";
const QString kMentionPrefix = QStringLiteral("@");
const QStringList kOwnSchemes = {QStringLiteral("http://"), QStringLiteral("https://")};
const QStringList kDesktopSchemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
// What may follow a host in an address of the service itself: anything else (".", "-", a
// letter) makes it another host that merely begins with the same name.
const QString kHostBoundaries = QStringLiteral("/?#");

QString &host()
{
    static QString value = QLatin1String(kDefaultServiceHost);
    return value;
}

} // namespace

QString MessageLinks::serviceHost()
{
    return host();
}

void MessageLinks::setServiceHost(const QString &value)
{
    host() = value;
}

QString MessageLinks::ownAddressPrefix(const QString &text)
{
    for (const QString &scheme : kOwnSchemes) {
        const QString prefix = scheme + host();
        if (!text.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (text.size() == prefix.size() || kHostBoundaries.contains(text.at(prefix.size())))
            return prefix;
    }
    return QString();
}

MessageLinks::Action MessageLinks::actionFor(const QUrl &url)
{
    const QString text = url.toString();
    if (text.startsWith(kMentionPrefix))
        return Action::LookUp;
    const QString prefix = ownAddressPrefix(text);
    // The bare address is the home page, with nothing to look up; anything after the host, even a
    // lone "/", goes to the lookup.
    if (!prefix.isEmpty())
        return text == prefix ? Action::OpenOnDesktop : Action::LookUp;
    if (kDesktopSchemes.contains(url.scheme().toLower()))
        return Action::OpenOnDesktop;
    return Action::Ignore;
}
