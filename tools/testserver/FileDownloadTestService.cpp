/*
 * Serves files at plain routes and, through the server's fallback, at addresses that end in a
 * proof of who asks. The proof is checked when the request comes, against the credentials held at
 * that moment, so setCredentials() has to come before the download it is meant for.
 */
#include "testserver/FileDownloadTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

namespace {

constexpr int kForbidden = 403;
constexpr int kNotFound = 404;
// user, hash method, digest, request id
constexpr int kAuthenticationSegments = 4;

} // namespace

FileDownloadTestService::FileDownloadTestService(TestHttpServer *server)
    : server(server)
{
    server->setFallback([this](const RecordedRequest &request) { return authenticated(request); });
}

void FileDownloadTestService::setCredentials(const QString &userName, const QString &token)
{
    this->userName = userName;
    this->token = token;
}

void FileDownloadTestService::addFile(const QByteArray &path, const QByteArray &content,
                                      const QByteArray &fileName)
{
    server->setRoute(path, ScriptedReply::file(content, fileName));
}

void FileDownloadTestService::addAuthenticatedFile(const QByteArray &path, const QString &fileId,
                                                   const QByteArray &content,
                                                   const QByteArray &fileName)
{
    // The path alone gets no route here; addFile() is what makes it answer without a proof.
    authenticatedFiles.insert(path, File{fileId, content, fileName});
}

ScriptedReply FileDownloadTestService::authenticated(const RecordedRequest &request)
{
    QList<QByteArray> segments = request.path.split('/');
    if (segments.size() <= kAuthenticationSegments)
        return ScriptedReply::raw("no such file", kNotFound);
    // The proof is cut from the end, so the file's path may have any depth: "/a/b.txt/u/m/d/1"
    // gives "/a/b.txt" and the segments u, m, d, 1.
    const QList<QByteArray> proof = segments.mid(segments.size() - kAuthenticationSegments);
    const QByteArray filePath = segments.mid(0, segments.size() - kAuthenticationSegments).join('/');
    const auto file = authenticatedFiles.constFind(filePath);
    if (file == authenticatedFiles.constEnd())
        return ScriptedReply::raw("no such file", kNotFound);
    const QString user = QString::fromUtf8(proof.at(0));
    const QString hashMethod = QString::fromUtf8(proof.at(1));
    const QString requestId = QString::fromUtf8(proof.at(3));
    const QByteArray expected = WebApiTestService::hexDigest(
            (file->fileId + user + requestId + token).toUtf8(), hashMethod);
    // An empty expected digest is refused by itself, or an address with an empty digest segment
    // would match it.
    if (user != userName || expected.isEmpty() || proof.at(2) != expected) {
        // Only a failed proof counts as refused; an unknown path has returned 404 earlier and
        // changes neither counter.
        ++refused;
        return ScriptedReply::raw("refused", kForbidden);
    }
    ++served;
    return ScriptedReply::file(file->content, file->fileName);
}
