#include "app/DesktopStartup.h"

#include "app/ApplicationIdentity.h"
#include "app/StartupMetaTypes.h"
#include "model/file/FileServerHostTable.h"
#include "network/NetworkStack.h"
#include "network/ServiceEndpoints.h"
#include "platform/ConsoleLog.h"
#include "platform/CrashDumpUploader.h"
#include "platform/CrashHandler.h"
#include "platform/HeapReturn.h"
#include "platform/Logger.h"
#include "platform/SingleInstanceGuard.h"
#include "runtime/SettingsStore.h"
#include "kit/InterfaceResources.h"
#include "kit/LanguageManager.h"
#include "shell/KelvaniDesktop.h"
#include "shell/LinuxDesktop.h"
#include "updater/AppController.h"
#include "updater/UpdateDownloader.h"
#include "webapi/RestartHook.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmapCache>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTimer>
#include <QtConcurrent>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kInstanceTimeoutMs = 100;
constexpr int kPixmapCacheKilobytes = 50000;
const QString kCrashFolder = QStringLiteral("/crashes");
const QString kLogFile = QStringLiteral("/Kelvani+.log");
const QString kWindowIcon = QStringLiteral(":/Images/Kelvani+logo.png");
const char kGlIntegrationVariable[] = "QT_XCB_GL_INTEGRATION";
const char kNoGlIntegration[] = "none";
// The desktop entry starts the program as "-- <link>".
const QString kLinkSeparator = QStringLiteral("--");

void discardQtMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// While the application object is being made, the one fatal message Qt gives is that no
// platform could be opened: on this desktop program, no display. Said in one line, and the
// start ends as a failure of its own instead of an abort.
void noDisplayQtMessage(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type != QtFatalMsg)
        return;
    const QByteArray display = qgetenv("DISPLAY");
    std::fprintf(stderr, "%s: no display could be opened (%s); start it in a desktop session or name a display "
                         "with DISPLAY\n",
                 qPrintable(QCoreApplication::applicationName()),
                 display.isEmpty() ? "DISPLAY is not set" : qPrintable(QStringLiteral("DISPLAY=") + QString::fromLocal8Bit(display)));
    std::fflush(stderr);
    std::_Exit(DesktopStartup::kNoDisplay);
}

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// What a later start hands to the running instance: its link, given alone or after "--",
// when the running instance would take it; otherwise "Raise".
QByteArray messageForPrimary(int argc, char **argv)
{
    QByteArray link;
    if (argc == 2)
        link = argv[1];
    else if (argc == 3 && QString::fromUtf8(argv[1]) == kLinkSeparator)
        link = argv[2];
    if (SingleInstanceGuard::isLink(link) && SingleInstanceGuard::isAcceptedMessage(link))
        return link;
    return SingleInstanceGuard::raiseMessage();
}

// The desktop's application database learns of this program once the first window is up:
// nothing in the run reads the entry, and the tools it runs would hold the start back.
void registerWithDesktopLater()
{
    InterfaceResources::ensureLoaded();
    const QString program = QCoreApplication::applicationFilePath();
    QTimer::singleShot(0, [program] { QtConcurrent::run([program] { LinuxDesktop().registerDesktopFile(program); }); });
}

// Qt's network stack sets itself up on the GUI thread at its first use; paid once the first
// window has painted, it neither holds the window back nor falls on the first download a list
// being scrolled asks for.
class NetworkAfterFirstPaint : public QObject
{
public:
    NetworkAfterFirstPaint() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, [] { NetworkStack::prepare(); });
            deleteLater();
        }
        return false;
    }
};

// Said before any window exists: the language (and with it the interface's fonts) first.
void tellInstanceDoesNotAnswer()
{
    LanguageManager::instance()->initLanguage();
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    QCoreApplication::translate("DesktopStartup", "_instanceDoesNotAnswer"), QMessageBox::Ok);
    LanguageManager::setLayoutDirection(&box);
    box.exec();
}

void startCrashHandler()
{
    CrashHandler &handler = CrashHandler::instance();
    handler.init(dataFolder() + kCrashFolder);
    handler.setUploadUrl(CrashDumpUploader::configuredUploadUrl());
    handler.sendPendingDumps();
}

void configureLogger()
{
    Logger::instance().configureSilent(dataFolder() + kLogFile);
    // A launcher that keeps the program's standard error (the local stack's client.log) may
    // ask for its lines there.
    ConsoleLog::applyFromEnvironment();
}

// File and avatar URLs are rewritten through the host table from the first record read on,
// so a configured table must be in place before the interface or the core starts. A
// deployment that names its own file servers (the local stack) does so in place of the
// setting.
void applyFileServerHostSetting()
{
    QString table = ServiceEndpoints::fileServerHostTable();
    if (table.isEmpty() && !SettingsStore::instance()->getSetting(FileServerHostTable::settingKey(), table))
        return;
    if (!FileServerHostTable::applySetting(table))
        KLOG(Logger::Warning, QStringLiteral("the file-server host table was refused, the built-in one applies"));
}

} // namespace

int DesktopStartup::run(int argc, char **argv)
{
    HeapReturn::returnLargeBlocksWhenFreed();
    HeapReturn::shareHeapsBetweenThreads();
    if (AppController::handleUpdateMode(argc, argv))
        return 0;

    qInstallMessageHandler(noDisplayQtMessage);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    registerStartupMetaTypes();
    qputenv("QT_HARFBUZZ", "old");
    // The single-instance key and the data folder follow from these names.
    ApplicationIdentity::apply();

    // The interface scales every size itself (the kit's scale factor, from the screen's DPI
    // or the user's setting), so Qt's own high-DPI scaling stays off: both together would
    // scale twice. Qt reads this only before the application object exists, and it wins
    // over the QT_*SCALE* environment variables. High-DPI pixmaps stay on for sharp icons.
    QApplication::setAttribute(Qt::AA_DisableHighDpiScaling, true);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    // Every window is drawn by Qt's raster engine (pictures, video frames and the style
    // included); without this, Qt's X platform loads the system's OpenGL driver at start,
    // on most machines Mesa's software one with its compiler, tens of megabytes that nothing
    // here uses. Read only before the application object exists; a user's own choice stands.
    if (!qEnvironmentVariableIsSet(kGlIntegrationVariable))
        qputenv(kGlIntegrationVariable, kNoGlIntegration);
    QApplication application(argc, argv);
    qInstallMessageHandler(discardQtMessage);
    Q_INIT_RESOURCE(startup);
    if (m_applicationHook && !m_applicationHook())
        return kStoppedByHook;
    SingleInstanceGuard guard(kInstanceTimeoutMs);
    QPixmapCache::setCacheLimit(kPixmapCacheKilobytes);
    if (guard.isSecondary() && guard.sendMessage(messageForPrimary(argc, argv), kInstanceTimeoutMs))
        return 0;
    // Nobody took the message: a lock left by a process that is gone is taken over; an
    // instance that runs and does not answer is named, and the start ends as a failure.
    if (guard.isSecondary() && !guard.takeOverAbandonedLock()) {
        tellInstanceDoesNotAnswer();
        return kInstanceDoesNotAnswer;
    }

    startCrashHandler();
    UpdateDownloader updater;
    if (updater.initUpdateCheck())
        return 0;

    configureLogger();
    QApplication::setWindowIcon(QIcon(kWindowIcon));
    registerWithDesktopLater();
    new NetworkAfterFirstPaint;
    applyFileServerHostSetting();

    // Logout and the server-ordered user change restart through the one exit path.
    RestartHook::setAction(&AppController::exitForRestart);
    KelvaniDesktop desktop;
    QObject::connect(&guard, &SingleInstanceGuard::receivedMessage, &desktop, &KelvaniDesktop::onReceivedMessage);
    QObject::connect(&updater, &UpdateDownloader::updateIsAvailable, &desktop, &KelvaniDesktop::updateIsAvailable);
    QObject::connect(&updater, &UpdateDownloader::webSiteupdateIsAvailable, &desktop,
                     &KelvaniDesktop::webSiteupdateIsAvailable);
    QObject::connect(&desktop, &KelvaniDesktop::updateApp, &updater, &UpdateDownloader::checkAndUpdateAppByUser);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &desktop, &KelvaniDesktop::aboutToQuit);

    if (m_desktopHook)
        m_desktopHook(desktop);
    const int code = QApplication::exec();
    AppController::processAppReturnCode(code);
    // A launcher that restarts the program itself learns of the restart by the exit code.
    return code == AppController::ExitRestart && AppController::parentRestarts() ? code : 0;
}
