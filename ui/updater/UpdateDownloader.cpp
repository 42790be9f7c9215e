/*
 * Runs the update cycle from a single-shot timer: a check fetches the JSON description, a newer
 * version is recorded in the encrypted state file, and its package is streamed to disk. The state
 * file links the steps: size and hash are added to it after the download, and later announcements
 * and installations read it back instead of relying on members. The timer is set again by the
 * outcome of a check, so checks do not overlap. Installing hands over a written program with its
 * marker, either at start for a forced update or when the user asks.
 */
#include "updater/UpdateDownloader.h"

#include "network/ServiceEndpoints.h"
#include "platform/Logger.h"
#include "platform/PrivatePaths.h"
#include "runtime/CryptoHelper.h"
#include "runtime/UpdatePackage.h"
#include "updater/AppController.h"
#include "updater/UpdateMarker.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kUpdateFolder = QStringLiteral("Update");
// Names two things: the description on the server, appended to the base URL, and the local
// encrypted state file in the update folder.
const QString kInfoFileName = QStringLiteral("appUpdate.Info");
const QString kPackageFileName = QStringLiteral("kda.up");
const QString kDescriptionFileName = QStringLiteral("updateDescription.txt");
const QString kPackageFolder = QStringLiteral("UpdateRepo/");
const QString kPackageName = QStringLiteral("KelvaniUpdate%1.up");

// The description from the server and the state file share these keys: the server's object is
// saved as it came, and the size and hash are added once the package is on disk.
const QString kAppVersion = QStringLiteral("AppVersion");
const QString kForceUpdate = QStringLiteral("ForceUpdate");
const QString kUpdateDescription = QStringLiteral("UpdateDescription");
const QString kWebSiteAppVersion = QStringLiteral("WebSiteAppVersion");
const QString kUpdateFileSize = QStringLiteral("UpdateFileSize");
const QString kUpdateFileHash = QStringLiteral("UpdateFileHash");

constexpr int kVersionParts = 3;
// Parts from this limit up count as 0. The largest version, 999999.999999.999999, gives
// 1000999998999, which needs the 64-bit type.
constexpr qint64 kVersionPartLimit = 1000000;
constexpr qint64 kMajorFactor = 1000000;
constexpr qint64 kMinorFactor = 1000;
// A description is a few hundred bytes; the state file is that and two numbers.
constexpr qint64 kMaxDescriptionBytes = 64 * 1024;
constexpr qint64 kMaxStateFileBytes = 1024 * 1024;
constexpr int kHttpOk = 200;

void warn(const QString &text)
{
    KLOG(Logger::Warning, text);
}

// Broken JSON and valid JSON that is not an object, such as an array, both give an empty object,
// so callers only have to test for the keys they need.
QJsonObject toJsonObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError && document.isObject() ? document.object() : QJsonObject();
}

// With redirects left unfollowed, a 302 ends as a finished reply with its own status, which
// succeeded() turns down.
QNetworkRequest plainRequest(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Accepts ASCII digits only, so a sign, a blank or another script's digits fail. The empty test is
// needed because all_of holds for an empty range: "1..5" would otherwise pass.
bool isDigits(const QString &part)
{
    return !part.isEmpty()
        && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The version names the package in its URL, which only digits and the dots between them may
// build: any other character would reach the address as it stands.
bool namesAPackage(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    return parts.size() == kVersionParts && std::all_of(parts.begin(), parts.end(), isDigits);
}

// Both tests are needed: an unfollowed redirect finishes without a network error, yet its body is
// not the file asked for.
bool succeeded(QNetworkReply *reply)
{
    return reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == kHttpOk;
}

} // namespace

UpdateDownloader::UpdateDownloader(QObject *parent)
    : QObject(parent)
    , m_installation(defaultInstallation())
    , m_baseUrl(ServiceEndpoints::updateBaseUrl())
    , m_descriptionUrl(m_baseUrl + kInfoFileName)
{
    // Single-shot, so a new check comes only from a step that asks for one. The initialisers above
    // rely on the declaration order in the class: m_descriptionUrl is built from m_baseUrl.
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, &UpdateDownloader::checkUpdate);
}

// The network managers are made for the first request: the first one in the process sets up
// Qt's network configuration, which the start of the program does not wait for.
QNetworkAccessManager *UpdateDownloader::network(QNetworkAccessManager *&manager,
                                                 void (UpdateDownloader::*finished)(QNetworkReply *))
{
    // The manager is passed by reference so that the caller's member is filled here. The finished
    // signal is connected once, when the manager is made; connecting at each request would handle
    // a reply several times.
    if (!manager) {
        manager = new QNetworkAccessManager(this);
        connect(manager, &QNetworkAccessManager::finished, this, finished);
    }
    return manager;
}

// The package file has no parent and is deleted here. Cancelling first drops the partial data and
// leaves an existing "kda.up" as it was.
UpdateDownloader::~UpdateDownloader()
{
    if (m_packageFile)
        m_packageFile->cancelWriting();
    delete m_packageFile;
}

UpdateDownloader::Installation UpdateDownloader::defaultInstallation()
{
    return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + kUpdateFolder,
            AppController::updaterFilePath(), QCoreApplication::applicationFilePath(),
            QStringLiteral(KELVANI_VERSION)};
}

// Weighs the parts so that versions compare as numbers: "1.2.3" gives 1 * 1000000 + 2 * 1000 + 3 =
// 1002003, above the 1000015 of "1.0.15". An empty text has one part and gives 0, so a missing
// local version is below any real one.
qint64 UpdateDownloader::versionToNumber(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != kVersionParts)
        return 0;
    qint64 numbers[kVersionParts] = {};
    for (int i = 0; i < kVersionParts; ++i) {
        const QString &part = parts.at(i);
        bool ok = false;
        const qint64 number = isDigits(part) ? part.toLongLong(&ok) : 0;
        numbers[i] = ok && number < kVersionPartLimit ? number : 0;
    }
    return numbers[0] * kMajorFactor + numbers[1] * kMinorFactor + numbers[2];
}

bool UpdateDownloader::isNewerVersion(const QString &version) const
{
    return versionToNumber(version) > versionToNumber(m_installation.version);
}

// Asks for the folder at each use, so that reading and writing methods need no earlier set-up
// call.
QString UpdateDownloader::updatePath(const QString &name) const
{
    PrivatePaths::makeFolder(m_installation.updateFolder);
    return m_installation.updateFolder + QLatin1Char('/') + name;
}

QString UpdateDownloader::updateInfoFilePath() const
{
    return updatePath(kInfoFileName);
}

QString UpdateDownloader::updateFilePath() const
{
    return updatePath(kPackageFileName);
}

QString UpdateDownloader::updateDescriptionFilePath() const
{
    return updatePath(kDescriptionFileName);
}

// Builds the path without updatePath(), so asking whether the description exists does not create
// the folder.
QString UpdateDownloader::defaultDescriptionFilePath()
{
    return defaultInstallation().updateFolder + QLatin1Char('/') + kDescriptionFileName;
}

bool UpdateDownloader::descriptionFileExists()
{
    return QFileInfo::exists(defaultDescriptionFilePath());
}

// Decides at start what becomes of an update left by an earlier run. A forced one is installed and
// started at once; an optional one, if intact, is kept and announced after a delay. Whatever falls
// through, be it no record, a version no newer than this one, a damaged package or a failed forced
// installation, is removed, and the cycle begins afresh.
bool UpdateDownloader::initUpdateCheck()
{
    LocalUpdate local;
    if (getLocalUpdateInfo(&local) && isNewerVersion(local.appVersion)) {
        if (local.forceUpdate) {
            if (checkDownloadedUpdateFileIntegrity() && installProgram()) {
                AppController::runExtractedExeFileOnUpdateMode(m_installation.updateProgram,
                                                               m_installation.installedProgram);
                return true;
            }
        } else if (checkDownloadedUpdateFileIntegrity()) {
            scheduleCheckUpdate(m_timings.retryMs);
            QTimer::singleShot(m_timings.notifyMs, this, &UpdateDownloader::notifyUI);
            return false;
        }
    }
    removeLocalUpdate();
    scheduleCheckUpdate(m_timings.retryMs);
    return false;
}

// Starting a running timer restarts it, so at most one check is pending and the latest delay
// counts.
void UpdateDownloader::scheduleCheckUpdate(int delayMs)
{
    m_checkTimer.start(delayMs);
    emit nextCheck(delayMs);
}

void UpdateDownloader::stopChecking()
{
    m_checkTimer.stop();
    emit nextCheck(-1);
}

void UpdateDownloader::checkUpdate()
{
    // A running download ends the chain on its own.
    if (m_packageReply)
        return;
    getUpdateInfoFromServer();
}

// One handler serves all checks, connected once. The timeout is set before each request, so
// timings changed after the handler was made still take effect.
void UpdateDownloader::getUpdateInfoFromServer()
{
    if (!m_infoRequest) {
        m_infoRequest = new NetworkHandlerBase(this);
        // The handler's cap holds while the description arrives, however it is framed.
        m_infoRequest->setMaxReplySize(kMaxDescriptionBytes);
        connect(m_infoRequest, &NetworkHandlerBase::replyReady, this, &UpdateDownloader::infoArrived);
        connect(m_infoRequest, &NetworkHandlerBase::error, this, &UpdateDownloader::infoFailed);
        connect(m_infoRequest, &NetworkHandlerBase::timeout, this, &UpdateDownloader::infoFailed);
    }
    m_infoRequest->setTimeout(m_timings.requestTimeoutMs);
    m_infoRequest->get(QUrl(m_descriptionUrl));
}

void UpdateDownloader::infoArrived(const QByteArray &body)
{
    // A redirect is not the description: it is not followed, and the next check tries again.
    if (m_infoRequest->lastStatusCode() != kHttpOk) {
        scheduleCheckUpdate(m_timings.retryMs);
        return;
    }
    // A description that arrives but is refused ends the checks for this run, unlike a failed
    // request, which is tried again.
    if (!prossesAppInfo(body))
        stopChecking();
}

void UpdateDownloader::infoFailed()
{
    // A description past its cap is refused for this run; any other failure is tried again.
    if (m_infoRequest->lastError() == QNetworkReply::ProtocolFailure) {
        warn(QStringLiteral("refused the update description: above %1 bytes").arg(kMaxDescriptionBytes));
        stopChecking();
        return;
    }
    scheduleCheckUpdate(m_timings.retryMs);
}

// Checks the description, then starts a download or plans the next check. False means refused, and
// the caller stops the cycle. The website's version is compared separately, so its signal can come
// with or without a download.
bool UpdateDownloader::prossesAppInfo(const QByteArray &body)
{
    const QJsonObject info = toJsonObject(body);
    // Only presence is tested here. A value of another type reads as its default: a numeric
    // version becomes an empty text and fails the next test, and a ForceUpdate that is no boolean
    // counts as false.
    for (const QString &key : {kAppVersion, kForceUpdate, kUpdateDescription, kWebSiteAppVersion}) {
        if (!info.contains(key)) {
            warn(QStringLiteral("refused the update description: no %1").arg(key));
            return false;
        }
    }
    const QString serverVersion = info.value(kAppVersion).toString();
    if (!namesAPackage(serverVersion)) {
        warn(QStringLiteral("refused the update description: a version of other characters than digits"));
        return false;
    }
    // The local version must be read before saveUpdateInfo() overwrites it. Saving also drops the
    // old size and hash, so until the new download completes an older "kda.up" does not pass the
    // integrity check as the new version.
    if (shouldUpdateBeDownloaded(serverVersion, getLocalDownloadedUpdateAppVer())) {
        saveUpdateInfo(info);
        getUpdateFile(serverVersion);
    } else {
        scheduleCheckUpdate(m_timings.idleMs);
    }
    if (isNewerVersion(info.value(kWebSiteAppVersion).toString()))
        emit webSiteupdateIsAvailable();
    return true;
}

bool UpdateDownloader::shouldUpdateBeDownloaded(const QString &serverVersion, const QString &localVersion)
{
    const qint64 server = versionToNumber(serverVersion);
    const qint64 local = versionToNumber(localVersion);
    if (!isNewerVersion(serverVersion) || local > server)
        return false;
    if (local < server)
        return true;
    if (checkDownloadedUpdateFileIntegrity())
        return false;
    removeFile(updateFilePath());
    return true;
}

void UpdateDownloader::startUpdate(const QString &appVersion)
{
    getUpdateFile(appVersion);
}

// Does nothing while a download runs or when the version cannot name a package. The tests are
// repeated here because startUpdate() passes its argument on unchecked; "0.0.0" is turned down
// because it counts as 0.
void UpdateDownloader::getUpdateFile(const QString &version)
{
    if (m_packageReply || versionToNumber(version) == 0 || !namesAPackage(version))
        return;
    // The package streams into a file that replaces "kda.up" only once it is whole.
    m_packageFile = new QSaveFile(updateFilePath());
    if (!m_packageFile->open(QIODevice::WriteOnly) || !PrivatePaths::narrowToOwner(*m_packageFile)) {
        warn(QStringLiteral("cannot write %1").arg(m_packageFile->fileName()));
        delete m_packageFile;
        m_packageFile = nullptr;
        stopChecking();
        return;
    }
    // Reset before the request, because packageDataArrived() adds to the count and obeys the flag.
    m_packageBytes = 0;
    m_packageRefused = false;
    // For version 1.0.16 the address is the base URL followed by
    // "UpdateRepo/KelvaniUpdate1.0.16.up".
    const QString url = m_baseUrl + kPackageFolder + kPackageName.arg(version);
    m_packageReply = network(m_packageManager, &UpdateDownloader::downloadFinished)->get(plainRequest(url));
    connect(m_packageReply, &QIODevice::readyRead, this, &UpdateDownloader::packageDataArrived);
    // No check is planned while the package loads; downloadFinished() decides how the cycle goes
    // on.
    emit nextCheck(-1);
}

// Moves what has arrived to the file, so the package is not held in memory. The body of an error
// reply is written too; downloadFinished() discards it by its status.
void UpdateDownloader::packageDataArrived()
{
    if (!m_packageReply || !m_packageFile || m_packageRefused)
        return;
    const QByteArray chunk = m_packageReply->readAll();
    m_packageBytes += chunk.size();
    // The size is tested before the write: with the default cap of 536870912 bytes, the chunk that
    // brings the total to 536870913 is not written. A short write counts as a refusal as well.
    if (m_packageBytes > m_maxPackageBytes || m_packageFile->write(chunk) != chunk.size()) {
        // Set before abort(), which can emit finished() before it returns: downloadFinished() then
        // runs inside this call, needs the flag to tell a refusal from a failed transfer, and
        // clears the members.
        m_packageRefused = true;
        m_packageReply->abort();
    }
}

void UpdateDownloader::downloadFinished(QNetworkReply *reply)
{
    // The reply is still emitting its signal, so it is deleted later from the event loop.
    reply->deleteLater();
    if (reply != m_packageReply || !m_packageFile)
        return;
    // Takes the bytes not yet read. It has to run while the members are set, since
    // packageDataArrived() returns without them.
    packageDataArrived();
    // The members are cleared before any outcome is handled, so a slot that reacts to the signals
    // below finds no download running and can start another.
    QSaveFile *file = m_packageFile;
    m_packageFile = nullptr;
    m_packageReply = nullptr;
    // A connection closed part way through may end without an error: the announced
    // length decides.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // With 1000 bytes announced and 600 received the package is cut short and tried again later.
    // Without a length header there is nothing to compare, and the other conditions decide.
    const bool whole = !announced.isValid() || announced.toLongLong() == m_packageBytes;
    const bool received = !m_packageRefused && succeeded(reply) && m_packageBytes > 0 && whole;
    if (m_packageRefused) {
        file->cancelWriting();
        warn(QStringLiteral("refused the update package: above %1 bytes or not writable").arg(m_maxPackageBytes));
        stopChecking();
    } else if (!received) {
        file->cancelWriting();
        scheduleCheckUpdate(m_timings.retryMs);
    } else if (!file->commit()) {
        warn(QStringLiteral("cannot write %1").arg(file->fileName()));
        stopChecking();
    } else {
        // Size and hash must be recorded before the announcement: a user who accepts at once goes
        // through the integrity check, which removes a package without them.
        saveUpdateFileSizeAndHash();
        notifyUI();
        emit nextCheck(-1);
    }
    delete file;
}

// A missing, unreadable or oversized file and a text that is no JSON object all give an empty
// object, which callers treat as no update recorded.
QJsonObject UpdateDownloader::readUpdateInfo() const
{
    QFile file(updateInfoFilePath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxStateFileBytes)
        return {};
    return toJsonObject(CryptoHelper::decrypt(file.readAll(), ServiceEndpoints::updateStateKey(),
                                              ServiceEndpoints::updateStateIv(), CryptoHelper::AES128CBC));
}

bool UpdateDownloader::saveUpdateInfo(const QJsonObject &info) const
{
    const QByteArray text = QJsonDocument(info).toJson(QJsonDocument::Indented);
    QSaveFile file(updateInfoFilePath());
    if (!file.open(QIODevice::WriteOnly) || !PrivatePaths::narrowToOwner(file))
        return false;
    // The result of the write is not read here because QSaveFile remembers a write error and
    // commit() then fails, leaving the previous state file in place.
    file.write(CryptoHelper::encrypt(text, ServiceEndpoints::updateStateKey(), ServiceEndpoints::updateStateIv(),
                                     CryptoHelper::AES128CBC));
    return file.commit();
}

// Needs all three keys; on false, `update` is left untouched.
bool UpdateDownloader::getLocalUpdateInfo(LocalUpdate *update) const
{
    const QJsonObject info = readUpdateInfo();
    if (!info.contains(kAppVersion) || !info.contains(kForceUpdate) || !info.contains(kUpdateDescription))
        return false;
    update->appVersion = info.value(kAppVersion).toString();
    update->forceUpdate = info.value(kForceUpdate).toBool();
    update->description = info.value(kUpdateDescription).toString();
    return true;
}

QString UpdateDownloader::getLocalDownloadedUpdateAppVer() const
{
    return readUpdateInfo().value(kAppVersion).toString();
}

// Hashes the file as a stream, without loading the package whole. The outputs are set only on
// success, after the end of the file was reached.
bool UpdateDownloader::getUpdateFileSizeAndHash(qint64 *size, QString *hash) const
{
    QFile file(updateFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!md5.addData(&file) || !file.atEnd())
        return false;
    *size = file.size();
    *hash = QString::fromLatin1(md5.result().toHex());
    return true;
}

// Reads the record first and adds to it, so the server's keys survive. Without a record or a
// readable package nothing is saved.
void UpdateDownloader::saveUpdateFileSizeAndHash()
{
    qint64 size = 0;
    QString hash;
    QJsonObject info = readUpdateInfo();
    if (info.isEmpty() || !getUpdateFileSizeAndHash(&size, &hash))
        return;
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far above the default
    // package cap.
    info.insert(kUpdateFileSize, double(size));
    info.insert(kUpdateFileHash, hash);
    saveUpdateInfo(info);
}

// Compares the package with its recorded size and hash. It also deletes a package that does not
// match, so a false result leaves nothing to install. This tells only whether the file changed
// since the download; installProgram() verifies the package against the public keys.
bool UpdateDownloader::checkDownloadedUpdateFileIntegrity()
{
    const QString package = updateFilePath();
    if (!QFileInfo::exists(package))
        return false;
    const QJsonObject info = readUpdateInfo();
    qint64 size = -1;
    QString hash;
    const bool intact = info.contains(kUpdateFileSize) && info.contains(kUpdateFileHash)
        && getUpdateFileSizeAndHash(&size, &hash) && !hash.isEmpty()
        && size == info.value(kUpdateFileSize).toVariant().toLongLong() && hash == info.value(kUpdateFileHash).toString();
    if (!intact) {
        warn(QStringLiteral("removed a damaged update package"));
        removeFile(package);
    }
    return intact;
}

// Reads the state file instead of taking arguments, so the delayed announcement at start reports
// what is recorded at that moment. Without a record it stays silent.
void UpdateDownloader::notifyUI()
{
    LocalUpdate local;
    if (getLocalUpdateInfo(&local))
        emit updateIsAvailable(local.appVersion, local.forceUpdate, local.description);
}

// Tests version and package again, since both may have changed since the announcement. A record no
// newer than this build is cleared.
void UpdateDownloader::checkAndUpdateAppByUser()
{
    LocalUpdate local;
    if (!getLocalUpdateInfo(&local))
        return;
    if (!isNewerVersion(local.appVersion)) {
        removeLocalUpdate();
        return;
    }
    if (checkDownloadedUpdateFileIntegrity())
        UpdateApp();
}

// The exit is requested only after the program and its marker are written. At start,
// initUpdateCheck() launches the program itself instead.
bool UpdateDownloader::UpdateApp()
{
    if (!installProgram())
        return false;
    AppController::exitForUpdate();
    return true;
}

bool UpdateDownloader::installProgram()
{
    const QString packagePath = updateFilePath();
    QFile package(packagePath);
    // Tried first to tell an unreadable package, which stays for another attempt, from a refused
    // one, which is removed below with its record.
    if (!package.open(QIODevice::ReadOnly))
        return false;
    package.close();
    UpdatePackage::Program program;
    const UpdatePackage::Status status = UpdatePackage::readFile(packagePath, getLocalDownloadedUpdateAppVer(),
                                                                 ServiceEndpoints::updatePublicKeys(), &program);
    if (status != UpdatePackage::Status::Ok) {
        warn(QStringLiteral("refused the update package: %1").arg(UpdatePackage::statusName(status)));
        // With the record gone the local version counts as 0, so a later check that finds a newer
        // version downloads it again.
        removeLocalUpdate();
        return false;
    }
    const QString &target = m_installation.updateProgram;
    if (!AppController::writeExecutable(program.data(), program.size(), target)) {
        warn(QStringLiteral("cannot write %1").arg(target));
        return false;
    }
    // The hand-off starts only a program named in this marker.
    if (!UpdateMarker::write(target, m_installation.installedProgram)) {
        warn(QStringLiteral("cannot mark %1").arg(target));
        // Leaves no program behind without its marker.
        removeFile(target);
        return false;
    }
    // The package goes only once program and marker are on disk, so a failed write above can be
    // repeated. The record stays and supplies the description; the next start clears it when the
    // new version runs.
    removeFile(packagePath);
    writeUpdateDescription();
    return true;
}

// Failing here does not stop the installation: the text is only shown after the relaunch.
void UpdateDownloader::writeUpdateDescription() const
{
    const QString description = readUpdateInfo().value(kUpdateDescription).toString();
    if (description.isEmpty())
        return;
    QSaveFile file(updateDescriptionFilePath());
    if (file.open(QIODevice::WriteOnly) && PrivatePaths::narrowToOwner(file)) {
        file.write(description.toUtf8());
        file.commit();
    }
}

void UpdateDownloader::removeFile(const QString &path) const
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

// "updateDescription.txt" is left out on purpose of this clean-up: after a relaunch the start-up
// check comes through here, and the main window still has to show the text.
void UpdateDownloader::removeLocalUpdate() const
{
    removeFile(updateInfoFilePath());
    removeFile(updateFilePath());
    removeFile(m_installation.updateProgram);
    UpdateMarker::remove(m_installation.updateProgram);
}
