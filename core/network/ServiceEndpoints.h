#pragma once

#include <QString>
#include <QStringList>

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
namespace ServiceEndpoints {

enum class CertificateSet { Current = 0, Fallback = 1 };

QString webApiBaseUrl();
QString stickerBaseUrl();
// Where the existence check and the session start of an upload go; ends in "/".
QString fileServerBaseUrl();
// The certificate files of a set in CA-list order; the first is the pinned one.
QStringList pinnedCertificateFiles(CertificateSet set);
// The file of the one certificate the chat connection trusts.
QString chatServerCertificateFile();

} // namespace ServiceEndpoints
