/*
 * Resolves each address, certificate list and key by reading the environment at the moment of the
 * call and falling back to a built-in constant. Nothing is cached, so two calls can differ if the
 * environment changes between them. Plain addresses pass through unchecked, while web sites must
 * be https, secrets must have the right length, and signing keys are checked one by one; a refused
 * value is logged and never fails the call. isServiceAddress builds on the same getters, so an
 * overridden server is at once an accepted one.
 */
#include "network/ServiceEndpoints.h"

#include "model/file/FileServerHostTable.h"
#include "platform/Logger.h"

#include <QDir>
#include <QUrl>

// The update signing keys are a build setting (cmake -DKELVANI_UPDATE_PUBLIC_KEYS=...).
#ifndef KELVANI_UPDATE_PUBLIC_KEYS
#define KELVANI_UPDATE_PUBLIC_KEYS ""
#endif

using namespace ServiceEndpoints;

namespace {

const char kBuiltInWebApiUrl[] = "https://ws.kelvaniplus.com/";
const char kBuiltInStickerUrl[] = "https://sticker.kelvaniplus.com/";
const char kBuiltInFileServerUrl[] = "https://upload.kelvaniplus.com/";

const char kBuiltInChatServerCert[] = ":/certificates/chatServerCert.der";
const char kBuiltInUpdateUrl[] = "https://update.kelvaniplus.com/desktop/linux/";
const char kBuiltInDownloadSite[] = "https://www.kelvaniplus.com/";
const char kBuiltInWebSite[] = "https://www.kelvaniplus.com/";
const char kBuiltInStorageUrl[] = "https://storage.kelvaniplus.com";
const char kBuiltInUpdateStateKey[] = "5A9E03C7D1F46B28E0A37C95B14D6F82";
const char kBuiltInUpdateStateIv[] = "E8B1F4A62C07D93E5B80A1F6C49D37E2";
// One size serves both secrets: an AES-128 key and an AES block, which the initialisation vector
// fills, are 16 bytes each.
constexpr int kStateKeyBytes = 16;
constexpr int kUpdatePublicKeyBytes = 32;

// The built-in sets are resources of the application, read in DER form.
const QStringList kCurrentSetFiles{
    QStringLiteral(":/certificates/newCert/certificate.cer.cer"),
    QStringLiteral(":/certificates/newCert/Certum Domain Validation CA SHA2.cer"),
    QStringLiteral(":/certificates/newCert/Certum Trusted Network CA.cer"),
    QStringLiteral(":/certificates/newCert/Certum CA.cer"),
};
const QStringList kFallbackSetFiles{
    QStringLiteral(":/certificates/webServiceCert.der"),
    QStringLiteral(":/certificates/keynectisCert.der"),
    QStringLiteral(":/certificates/certplus_class2.der"),
};

// An empty variable counts as unset, so an override can replace a built-in value but cannot blank
// it.
QString overridden(const char *variable, const QString &builtIn)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? builtIn : value;
}

// Which keys may sign an update follows the environment only in a test build: in the program
// a user runs, whoever could set the session's environment would otherwise choose the program
// that replaces this one. The update server may be named anywhere (the local stack names its
// own): a package from it still installs only when one of the build's keys signed it.
QString updateSetting(const char *variable, const QString &builtIn)
{
#ifdef KELVANI_UPDATE_OVERRIDES
    return overridden(variable, builtIn);
#else
    // A set variable is reported rather than dropped silently, so whoever set it can see why the
    // build's own value is still used.
    if (!qEnvironmentVariableIsEmpty(variable))
        KLOG(Logger::Warning, QStringLiteral("%1 ignored: only a test build takes it").arg(variable));
    return builtIn;
#endif
}

// A site the user's browser opens: the setting when it is an https address, else the
// built-in one.
QString httpsSetting(const char *variable, const char *builtIn, const QString &what)
{
    const QString value = overridden(variable, QLatin1String(builtIn));
    // Strict parsing makes a malformed address invalid instead of having Qt repair it. The check
    // is on the parsed form, but the caller gets the text as it was given.
    const QUrl url(value, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        return value;
    // The log gets the name of the setting, not the refused text.
    KLOG(Logger::Warning, QStringLiteral("refused the %1: not an https address").arg(what));
    return QLatin1String(builtIn);
}

// 16 bytes from 32 hexadecimal digits; the built-in value when the setting is not that.
QByteArray stateSecret(const char *variable, const char *builtIn)
{
    const QByteArray value = QByteArray::fromHex(overridden(variable, QLatin1String(builtIn)).toLatin1());
    // Only the decoded length decides: 32 digits give 16 bytes and pass, 30 digits give 15 and
    // fall back to the built-in value.
    if (value.size() == kStateKeyBytes)
        return value;
    // The variable's name is logged without its value, because the value is key material.
    KLOG(Logger::Warning, QStringLiteral("refused %1: not 32 hexadecimal digits").arg(variable));
    return QByteArray::fromHex(builtIn);
}

} // namespace

namespace ServiceEndpoints {

// A const at namespace scope is normally private to its source file. The extern declarations in
// the header included above give these names external linkage, so keep that include.
const char kWebApiUrlVariable[] = "KELVANI_WEBAPI_URL";
const char kStickerUrlVariable[] = "KELVANI_STICKER_URL";
const char kFileServerUrlVariable[] = "KELVANI_FILESERVER_URL";
const char kCurrentSetVariable[] = "KELVANI_PINNED_CERTS";
const char kFallbackSetVariable[] = "KELVANI_PINNED_CERTS_OLD";
const char kChatServerCertVariable[] = "KELVANI_CHAT_SERVER_CERT";
const char kFileServerAuthoritiesVariable[] = "KELVANI_FILESERVER_CA";
const char kFileServerHostsVariable[] = "KELVANI_FILESERVER_HOSTS";
const char kUpdateUrlVariable[] = "KELVANI_UPDATE_URL";
const char kUpdateKeysVariable[] = "KELVANI_UPDATE_KEYS";
const char kUpdateStateKeyVariable[] = "KELVANI_UPDATE_STATE_KEY";
const char kUpdateStateIvVariable[] = "KELVANI_UPDATE_STATE_IV";
const char kDownloadSiteVariable[] = "KELVANI_DOWNLOAD_SITE";
const char kWebSiteVariable[] = "KELVANI_WEB_SITE";
const char kStorageUrlVariable[] = "KELVANI_STORAGE_URL";

QString webApiBaseUrl()
{
    return overridden(kWebApiUrlVariable, QLatin1String(kBuiltInWebApiUrl));
}

QString stickerBaseUrl()
{
    return overridden(kStickerUrlVariable, QLatin1String(kBuiltInStickerUrl));
}

QString fileServerBaseUrl()
{
    return overridden(kFileServerUrlVariable, QLatin1String(kBuiltInFileServerUrl));
}

QStringList pinnedCertificateFiles(CertificateSet set)
{
    const bool current = set == CertificateSet::Current;
    // An override replaces the whole set instead of adding to it, and its order is kept because
    // the first file is the pinned one. The two sets are overridden independently: naming a
    // current set leaves the fallback set built in.
    const QString value = qEnvironmentVariable(current ? kCurrentSetVariable : kFallbackSetVariable);
    if (value.isEmpty())
        return current ? kCurrentSetFiles : kFallbackSetFiles;
    return value.split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

QString chatServerCertificateFile()
{
    return overridden(kChatServerCertVariable, QLatin1String(kBuiltInChatServerCert));
}

QStringList fileServerAuthorityFiles()
{
    // Skipping empty parts matters for an unset variable: splitting the empty text would otherwise
    // give a list holding one empty file name instead of an empty list.
    return qEnvironmentVariable(kFileServerAuthoritiesVariable).split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

QString fileServerHostTable()
{
    return qEnvironmentVariable(kFileServerHostsVariable);
}

QString updateBaseUrl()
{
    return overridden(kUpdateUrlVariable, QLatin1String(kBuiltInUpdateUrl));
}

QList<QByteArray> updatePublicKeys()
{
    QList<QByteArray> keys;
    // Outside a test build this is the build's own list, whatever the environment holds.
    const QString value = updateSetting(kUpdateKeysVariable, QLatin1String(KELVANI_UPDATE_PUBLIC_KEYS));
    // Each entry stands alone: a refused one is logged and the others are still used. Spaces
    // around the commas are trimmed away before decoding.
    for (const QString &text : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QByteArray key = QByteArray::fromBase64(text.trimmed().toLatin1());
        // The length is checked after decoding, so 44 Base64 characters ending in one "=" give the
        // 32 bytes wanted.
        if (key.size() == kUpdatePublicKeyBytes)
            keys.append(key);
        else
            KLOG(Logger::Warning, QStringLiteral("refused an update key: not 32 bytes"));
    }
    return keys;
}

QByteArray updateStateKey()
{
    return stateSecret(kUpdateStateKeyVariable, kBuiltInUpdateStateKey);
}

QByteArray updateStateIv()
{
    return stateSecret(kUpdateStateIvVariable, kBuiltInUpdateStateIv);
}

QString downloadSiteUrl()
{
    return httpsSetting(kDownloadSiteVariable, kBuiltInDownloadSite, QStringLiteral("download site"));
}

QString webSiteUrl()
{
    // The slash is added here because webSitePage appends a page's path directly to this address;
    // without it a site path "/de" and a page "terms" would join as "/determs".
    QString site = httpsSetting(kWebSiteVariable, kBuiltInWebSite, QStringLiteral("web site"));
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    return site;
}

QUrl webSitePage(const QString &path, const QString &query)
{
    QUrl page(webSiteUrl(), QUrl::StrictMode);
    // The site's path already ends in a slash, so one leading slash of the page is dropped: "/de/"
    // with "/terms" or "terms" gives "/de/terms". setPath takes decoded text, in which a "?"
    // becomes part of the path, so a query has to come through its own parameter.
    page.setPath(page.path() + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path));
    if (!query.isEmpty())
        page.setQuery(query);
    return page;
}

QString storageBaseUrl()
{
    return overridden(kStorageUrlVariable, QLatin1String(kBuiltInStorageUrl));
}

bool isServiceAddress(const QUrl &url)
{
    // An address without a host, such as a relative one, must stop here: it would otherwise match
    // a server setting that parses to an empty host.
    if (url.host().isEmpty())
        return false;
    // The host table is asked for https addresses only; a table host over http can still pass
    // below, if it is also the host of a server whose setting names http.
    if (url.scheme() == QLatin1String("https") && FileServerHostTable::isFileServerHost(url.host()))
        return true;
    // A server's own scheme, or https, never weaker than the one its setting names.
    for (const QString &base : {webApiBaseUrl(), stickerBaseUrl(), fileServerBaseUrl(), storageBaseUrl()}) {
        // The servers are read anew for each question, so the answer follows the current
        // overrides.
        const QUrl server(base);
        // With a server set to http, both http and https addresses on its host pass; with one set
        // to https, only https does. The host must match in full, so a subdomain of a server's
        // host is not accepted through this comparison.
        if ((url.scheme() == server.scheme() || url.scheme() == QLatin1String("https"))
            && server.host().compare(url.host(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace ServiceEndpoints
