/*
 * Turns a downloaded archive into an installed package folder. downloadFinished moves the file
 * into a temporary folder and queues a Job; startNextExtraction hands one job at a time to the
 * thread pool, where extractPackage unpacks it into a staging folder and checks its description.
 * The watcher then brings the Outcome back to unzipFinished, which lets placeInstall rename the
 * staging folder into place, reports the result and starts the next job.
 */
#include "stickers/StickerPackageInstaller.h"

#include "model/sticker/StickerPaths.h"
#include "platform/Logger.h"
#include "platform/PrivatePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace {

const QString kDescriptionSuffix = QStringLiteral(".xml");
const QString kArchiveSuffix = QStringLiteral(".zip");
// Folders beside the installs; a dot is never part of a package id, so these never clash.
const QString kStagingPrefix = QStringLiteral("/.staging-");
const QString kRetiredPrefix = QStringLiteral("/.retired-");
const QString kUniqueSuffix = QStringLiteral("-XXXXXX");
// Extraction reports no progress, so waiting and running jobs both show a fixed 95 of 100.
constexpr int kQueuedProgress = 95;
constexpr int kProgressTotal = 100;

StickerPackageInstaller::Outcome refusedOutcome(const QString &packageId, const QString &why)
{
    StickerPackageInstaller::Outcome outcome;
    outcome.packageId = packageId;
    outcome.failure = why;
    return outcome;
}

// A new folder beside the installs, kept until removed or renamed.
QString makeSideFolder(const QString &prefix, const QString &packageId)
{
    // The sticker folder may have been removed under the running program.
    const QString stickers = StickerPaths::stickerFolder();
    if (stickers.isEmpty() || !PrivatePaths::makeFolder(stickers))
        return QString();
    // Made in the sticker folder itself, so placeInstall can rename within one folder instead of
    // copying. QTemporaryDir replaces the X's to get a fresh name.
    QTemporaryDir folder(stickers + prefix + packageId + kUniqueSuffix);
    if (!folder.isValid())
        return QString();
    // Otherwise the folder would be deleted as this function returns.
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace

StickerPackageInstaller::StickerPackageInstaller(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &StickerPackageInstaller::unzipFinished);
}

StickerPackageInstaller::~StickerPackageInstaller()
{
    // Disconnected first, so unzipFinished cannot be called during destruction; then the wait,
    // since a running extraction cannot be interrupted.
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
    // m_current stays set from the start of an extraction until unzipFinished takes its result, so
    // here it means that a staging folder may be left to remove.
    if (m_watcher.future().isFinished() && !m_current.packageId.isEmpty()) {
        const QString staging = m_watcher.result().stagingPath;
        if (!staging.isEmpty())
            QDir(staging).removeRecursively();
    }
}

QString StickerPackageInstaller::getInstallDirectory(const QString &packageId)
{
    const QString folder = StickerPaths::stickerFolder();
    // The id becomes a folder name, so one that isSafeIndex rejects gives an empty path, which
    // downloadFinished treats as a refusal.
    if (folder.isEmpty() || !StickerPaths::isSafeIndex(packageId))
        return QString();
    return folder + QLatin1Char('/') + packageId;
}

QString StickerPackageInstaller::findDescriptionFile(const QString &packageId, const QStringList &files)
{
    const QString name = packageId + kDescriptionSuffix;
    // An exact file name wins over a looser match: for package 123, "a/123.xml" is taken even if
    // "5123.xml" comes first. A description of another package picked by the second loop is caught
    // by the number check in extractPackage.
    for (const QString &file : files) {
        if (QFileInfo(file).fileName() == name)
            return file;
    }
    for (const QString &file : files) {
        if (file.contains(name))
            return file;
    }
    return QString();
}

bool StickerPackageInstaller::fillInstallationData(StickerPackageInfoAndInstallationData &data) const
{
    bool held = !m_current.packageId.isEmpty() && m_current.packageId == data.id();
    for (const Job &job : m_waiting)
        held = held || job.packageId == data.id();
    if (!held)
        return false;
    data.setInstallationState(StickerPackageInfoAndInstallationData::OnItsWay);
    data.setDownloaded(kQueuedProgress);
    data.setTotal(kProgressTotal);
    return true;
}

void StickerPackageInstaller::downloadFinished(StickerPackageDownloadPair dp, QString dataFileName)
{
    const QString packageId = dp.packageId();
    Job job;
    job.packageId = packageId;
    job.installDirectory = getInstallDirectory(packageId);
    if (job.installDirectory.isEmpty()) {
        QFile::remove(dataFileName);
        fail(packageId, QStringLiteral("the package id cannot name a folder"));
        return;
    }
    job.archivePath = saveTempZipFile(packageId, dataFileName);
    if (job.archivePath.isEmpty()) {
        fail(packageId, QStringLiteral("the archive could not be moved"));
        return;
    }
    // From here the job owns the moved archive, which unzipFinished deletes.
    m_waiting.append(job);
    startNextExtraction();
}

QString StickerPackageInstaller::saveTempZipFile(const QString &packageId, const QString &dataFileName)
{
    if (!m_tempDir.isValid())
        return QString();
    // Numbered, so that two archives of one package never meet.
    const QString path = m_tempDir.filePath(QString::number(++m_archiveCount) + QLatin1Char('-') + packageId
                                            + kArchiveSuffix);
    return QFile::rename(dataFileName, path) ? path : QString();
}

void StickerPackageInstaller::startNextExtraction()
{
    // A set m_current means an extraction is under way, so the pool gets one at a time.
    if (!m_current.packageId.isEmpty() || m_waiting.isEmpty())
        return;
    m_current = m_waiting.takeFirst();
    m_watcher.setFuture(QtConcurrent::run(&StickerPackageInstaller::extractPackage, m_current));
}

// Runs on a pool thread with its own copy of the job and touches no member of the installer.
// Success is a non-empty stagingPath, which passes the folder on to the caller; a refusal removes
// the folder and leaves the path empty.
StickerPackageInstaller::Outcome StickerPackageInstaller::extractPackage(const Job &job)
{
    const QString staging = makeSideFolder(kStagingPrefix, job.packageId);
    if (staging.isEmpty())
        return refusedOutcome(job.packageId, QStringLiteral("no staging folder"));
    const auto refuse = [&](const QString &why) {
        QDir(staging).removeRecursively();
        return refusedOutcome(job.packageId, why);
    };
    const StickerArchive::Result archive = StickerArchive::extract(job.archivePath, staging, job.limits);
    if (!archive.ok())
        return refuse(QStringLiteral("archive refused: ") + StickerArchive::outcomeName(archive.outcome));
    const QString description = findDescriptionFile(job.packageId, archive.files);
    if (description.isEmpty())
        return refuse(QStringLiteral("no description"));
    Outcome outcome;
    if (!outcome.group.loadXmlFile(staging + QLatin1Char('/') + description))
        return refuse(QStringLiteral("unreadable description"));
    // Without this, an archive fetched for package 123 but describing 456 would be installed under
    // 123.
    if (outcome.group.packageNumber() != job.packageId)
        return refuse(QStringLiteral("the description names another package"));
    outcome.packageId = job.packageId;
    outcome.stagingPath = staging;
    return outcome;
}

void StickerPackageInstaller::unzipFinished()
{
    // Job and result are taken first, then m_current is cleared, so fillInstallationData no longer
    // counts this job when listeners are told.
    const Job job = m_current;
    const Outcome outcome = m_watcher.result();
    m_current = Job();
    QFile::remove(job.archivePath);
    if (outcome.stagingPath.isEmpty())
        fail(job.packageId, outcome.failure);
    else if (!placeInstall(job, outcome))
        fail(job.packageId, QStringLiteral("the install folder could not be replaced"));
    else
        emit completed(outcome.group);
    startNextExtraction();
}

bool StickerPackageInstaller::placeInstall(const Job &job, const Outcome &outcome)
{
    const QString &install = job.installDirectory;
    QString retired;
    // exists follows links, so a dangling link needs the second test. Whatever is found is moved
    // aside to free the name: /s/123 goes to a new /s/.retired-123-AbCdEf/123.
    if (QFileInfo::exists(install) || QFileInfo(install).isSymLink()) {
        retired = makeSideFolder(kRetiredPrefix, outcome.packageId);
        const QString moved = retired + QLatin1Char('/') + outcome.packageId;
        if (retired.isEmpty() || !QDir().rename(install, moved)) {
            QDir(outcome.stagingPath).removeRecursively();
            if (!retired.isEmpty())
                QDir(retired).removeRecursively();
            return false;
        }
    }
    if (!QDir().rename(outcome.stagingPath, install)) {
        if (!retired.isEmpty())
            QDir().rename(retired + QLatin1Char('/') + outcome.packageId, install);
        QDir(outcome.stagingPath).removeRecursively();
        if (!retired.isEmpty())
            QDir(retired).removeRecursively();
        return false;
    }
    if (!retired.isEmpty())
        QDir(retired).removeRecursively();
    return true;
}

void StickerPackageInstaller::fail(const QString &packageId, const QString &why)
{
    // The log takes at most 64 characters of the id; the signal carries it whole.
    KLOG(Logger::Warning, QStringLiteral("sticker package %1 not installed: %2").arg(packageId.left(64), why));
    emit error(packageId);
}
