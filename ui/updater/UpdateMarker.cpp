/*
 * Ties an update program to the executable it may replace through a small JSON file beside it.
 * Writing stores the program's SHA-256 and the target; reading hashes the program again and yields
 * the target only if the digests agree, so a program changed in between is refused.
 */
#include "updater/UpdateMarker.h"

#include "platform/Logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString kMarkerSuffix = QStringLiteral(".verified");
const QString kDigestKey = QStringLiteral("ProgramSha256");
const QString kTargetKey = QStringLiteral("Target");
// A marker is a few hundred bytes; anything larger is not one.
constexpr qint64 kMaxMarkerBytes = 4096;

// An empty path stays empty, as it would otherwise become the current folder. The cleaning works
// on the text alone and does not resolve symbolic links.
QString canonical(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Empty means no readable file; a file of zero bytes still has a digest.
QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

} // namespace

QString UpdateMarker::markerPath(const QString &program)
{
    return canonical(program) + kMarkerSuffix;
}

bool UpdateMarker::write(const QString &program, const QString &target)
{
    // The program must be complete by now, since later changes void the marker.
    const QByteArray digest = digestOf(program);
    if (digest.isEmpty() || target.isEmpty())
        return false;
    const QJsonObject marker{{kDigestKey, QString::fromLatin1(digest)}, {kTargetKey, canonical(target)}};
    QSaveFile file(markerPath(program));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(marker).toJson(QJsonDocument::Compact));
    return file.commit();
}

QString UpdateMarker::verifiedTarget(const QString &program)
{
    QFile file(markerPath(program));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A longer file is cut here, no longer parses and ends as an empty object.
    const QJsonObject marker = QJsonDocument::fromJson(file.read(kMaxMarkerBytes)).object();
    const QString digest = marker.value(kDigestKey).toString();
    const QString target = marker.value(kTargetKey).toString();
    // The empty test matters: without it, a marker lacking a digest would match a missing program,
    // whose digest is empty too.
    if (digest.isEmpty() || target.isEmpty() || digest.toLatin1() != digestOf(program)) {
        KLOG(Logger::Warning, QStringLiteral("refused: %1").arg(markerPath(program)));
        return {};
    }
    return canonical(target);
}

void UpdateMarker::remove(const QString &program)
{
    QFile::remove(markerPath(program));
}
