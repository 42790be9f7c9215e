#pragma once

#include <QString>
#include <QUrl>

// What a click on a link inside a message does. The service's own web address (its host
// is a setting) and mentions are looked up by the core; other web and mail links open on
// the desktop; every other scheme (files, scripts) is left alone. Stateless apart from the
// host; GUI thread.
class MessageLinks
{
public:
    enum class Action { Ignore, OpenOnDesktop, LookUp };

    static Action actionFor(const QUrl &url);
    // The host of the service's own web address, reached over http or https.
    static QString serviceHost();
    static void setServiceHost(const QString &host);

private:
    // The service's address, in either scheme, that text begins with up to a host
    // boundary; empty when it begins with none.
    static QString ownAddressPrefix(const QString &text);
};
