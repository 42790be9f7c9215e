#include "network/ServiceEndpoints.h"

#include <QDir>

namespace {

const char kBuiltInWebApiUrl[] = "https://ws.kelvaniplus.com/";
const char kBuiltInStickerUrl[] = "https://sticker.kelvaniplus.com/";
const char kBuiltInFileServerUrl[] = "https://upload.kelvaniplus.com/";

const char kWebApiUrlVariable[] = "KELVANI_WEBAPI_URL";
const char kStickerUrlVariable[] = "KELVANI_STICKER_URL";
const char kFileServerUrlVariable[] = "KELVANI_FILESERVER_URL";
const char kCurrentSetVariable[] = "KELVANI_PINNED_CERTS";
const char kFallbackSetVariable[] = "KELVANI_PINNED_CERTS_OLD";
const char kChatServerCertVariable[] = "KELVANI_CHAT_SERVER_CERT";
const char kBuiltInChatServerCert[] = ":/certificates/chatServerCert.der";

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

QString overridden(const char *variable, const QString &builtIn)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? builtIn : value;
}

} // namespace

namespace ServiceEndpoints {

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
    const QString value = qEnvironmentVariable(current ? kCurrentSetVariable : kFallbackSetVariable);
    if (value.isEmpty())
        return current ? kCurrentSetFiles : kFallbackSetFiles;
    return value.split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

QString chatServerCertificateFile()
{
    return overridden(kChatServerCertVariable, QLatin1String(kBuiltInChatServerCert));
}

} // namespace ServiceEndpoints
