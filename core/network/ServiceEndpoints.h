#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Where the client finds the service's servers: the built-in base URLs and pinned
// certificate files, unless the environment names others (the local test server, a
// staging server). The one place these overrides are read; safe from any thread.
//
//   KELVANI_WEBAPI_URL       base URL of the web API
//   KELVANI_STICKER_URL      base URL of the sticker server
//   KELVANI_FILESERVER_URL   base URL of the file server's upload requests
//   KELVANI_PINNED_CERTS     DER files of the current pinned set, pinned certificate first,
//                            separated by ':'
//   KELVANI_PINNED_CERTS_OLD the same for the fallback set
//   KELVANI_CHAT_SERVER_CERT the chat server's certificate, one DER file
//   KELVANI_FILESERVER_HOSTS the file-server host table, in the form of its setting (a JSON
//                            array of [looked-for host, replacement host] pairs); in place
//                            of the setting
//   KELVANI_FILESERVER_CA    DER files of authorities the file servers' certificates may
//                            chain to besides the system's, separated by ':' (a private
//                            server's own authority; the pinned sets are not touched)
//   KELVANI_UPDATE_URL       base URL of the update server
//   KELVANI_UPDATE_KEYS      Ed25519 public keys that may sign update programs, Base64 of
//                            the 32 raw bytes each, separated by ',' (test builds only)
//   KELVANI_UPDATE_STATE_KEY the update state file's AES-128 key, 32 hexadecimal digits
//   KELVANI_UPDATE_STATE_IV  its initialisation vector, likewise
//   KELVANI_DOWNLOAD_SITE    the https address of the download web site
//   KELVANI_WEB_SITE         the https address of the service's web site (channel pages, the
//                            terms), ending in "/"
//   KELVANI_STORAGE_URL      the storage server of the chat-background pictures, no "/" at
//                            the end
namespace ServiceEndpoints {

// The variables' names, for the programs that start a client with overrides.
extern const char kWebApiUrlVariable[];
extern const char kStickerUrlVariable[];
extern const char kFileServerUrlVariable[];
extern const char kCurrentSetVariable[];
extern const char kFallbackSetVariable[];
extern const char kChatServerCertVariable[];
extern const char kFileServerAuthoritiesVariable[];
extern const char kFileServerHostsVariable[];
extern const char kUpdateUrlVariable[];
extern const char kUpdateKeysVariable[];
extern const char kUpdateStateKeyVariable[];
extern const char kUpdateStateIvVariable[];
extern const char kDownloadSiteVariable[];
extern const char kWebSiteVariable[];
extern const char kStorageUrlVariable[];

enum class CertificateSet { Current = 0, Fallback = 1 };

QString webApiBaseUrl();
QString stickerBaseUrl();
// Where the existence check and the session start of an upload go; ends in "/".
QString fileServerBaseUrl();
// The certificate files of a set in CA-list order; the first is the pinned one.
QStringList pinnedCertificateFiles(CertificateSet set);
// The file of the one certificate the chat connection trusts.
QString chatServerCertificateFile();
// The authorities' files the environment adds to the file servers' trust; empty: none.
QStringList fileServerAuthorityFiles();
// The file-server host table the environment names, as the setting's text; empty: none.
QString fileServerHostTable();
// The update server's folder for this platform; ends in "/".
QString updateBaseUrl();
// The raw public keys whose signature an update program needs; empty: none installs.
QList<QByteArray> updatePublicKeys();
// The 16-byte key and initialisation vector of the update state file.
QByteArray updateStateKey();
QByteArray updateStateIv();
// The download web site's start page; always https (another value falls back to the
// built-in address).
QString downloadSiteUrl();
// The service's web site, ending in "/"; always https (another value falls back to the
// built-in address).
QString webSiteUrl();
// A page of the web site: its path and query under the site's address.
QUrl webSitePage(const QString &path, const QString &query = QString());
// The storage server of the chat-background pictures.
QString storageBaseUrl();

// Whether a fetch nobody asked for (a picture as it comes into sight, an avatar, a sticker,
// a package) may go to the address: a file server of the host table over https, or the
// host of one of the service's own servers that this client speaks to (the web API, whose
// landing pages name their pictures there, the sticker, file and storage servers) over the
// scheme its setting names or https. Anything else is fetched only at the user's word.
bool isServiceAddress(const QUrl &url);

} // namespace ServiceEndpoints
