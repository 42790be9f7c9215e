#pragma once

#include "model/command/Command.h"
#include "shell/AnswerQueue.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QVariant>

#include <QXmppClient.h>

class KelvaniDesktopCore;
class MainSettings;
class MessengerMainWindow;
class QScreen;
class QThread;
class Register;
class StorageNotice;

// The application object: starts the core on a thread of its own, fixes the proxy, the
// interface scale, the list page size and the language before any window exists, opens the
// main window for a signed-in user or the sign-in wizard otherwise, and makes every
// connection between the interface and the core (all queued, as they cross threads). For the
// rest of the run it turns tray clicks, later starts' messages and update notices into
// actions on the main window, and has the user told when the disk is full (checked at start
// too) and, in the wizard, that the sign-in record was found damaged. Made by main without
// parent; GUI thread.
class KelvaniDesktop : public QObject
{
    Q_OBJECT
public:
    // The core stops loading and the window stops answering this long after quit at most.
    static constexpr unsigned long kCoreStopWaitMs = 5000;
    // The core starts loading this long after the main window is up.
    static constexpr int kCoreStartDelayMs = 10;

    explicit KelvaniDesktop(QObject *parent = nullptr);
    // Tests make several in one process: a core thread still running is ended here, its
    // objects deleted on it. After `aboutToQuit` the core is left as the run ends.
    ~KelvaniDesktop() override;

    KelvaniDesktopCore *core() const { return m_core; }
    QThread *coreThread() const { return m_coreThread; }
    MessengerMainWindow *mainWindow() const;
    Register *signInWizard() const;
    bool isSignedIn() const { return m_signedIn; }
    StorageNotice *storageNotice() const { return m_storageNotice; }
    // What the wizard says when the store's sign-in record was found damaged.
    static QString signInRecordDamagedText();

    // Sets the conversation list's page size from the tallest screen: as many entries as it
    // shows, and two more. Without a screen the size stays as it was.
    static void initConversationFilterBaseCount(const QList<QRect> &screenGeometries);
    // The stored proxy becomes the whole program's, unless it says "no proxy"; a port
    // outside 0 to 65535 (the stored -1 among them) becomes 0.
    static void applyProxy(const MainSettings &settings);
    // Whether a later start's message brings the window forward: "Raise" or a link to a
    // lookup or a channel.
    static bool raisesWindow(const QByteArray &message);

signals:
    // Answered by the core's initialisation, once for every `loadingFinished`.
    void initializeCore();
    // The sign-in branch's request to store the reset preferences.
    void command(Command command, QVariant request = QVariant());
    // The user asked to install the downloaded update.
    void updateApp();
    // A message from a later start, passed on to the main window.
    void receivedMessage(quint32 instanceId, const QByteArray &message);

public slots:
    void loadingFinished(QXmppClient::State state);
    void loadingStarted();
    void activationCompleted();
    // Ends the core thread's event loop and waits for it (bounded), so nothing runs there
    // while the process tears down; the objects on it stay.
    void aboutToQuit();
    void closeApp();
    // The server-ordered reset: from now on the window's requests reach the core no more.
    void knockStart();
    void onTrayIconClicked(QSystemTrayIcon::ActivationReason reason);
    void onTrayIconMessage();
    void exit();
    void show();
    void updateIsAvailable(const QString &appVersion, bool forceUpdate, const QString &updateDes);
    void webSiteupdateIsAvailable();
    // Passes the message on; "Raise" and links to a lookup or a channel raise the window.
    void onReceivedMessage(quint32 instanceId, const QByteArray &message);
    void screenGeometryChanged(QRect geometry);

private:
    void startCore();
    void updateScreens();
    void watchScreens();
    void createMainWindow();
    void startSignIn();
    void tellSignInRecordDamaged();
    void raiseMainWindow();
    // What the user did that lives only in the window (the open chat's typed text) goes to
    // the core before the run ends.
    void keepUserState();
    void stopCoreThread();

    QList<QScreen *> m_screens;
    // Null once the core thread was stopped (the core goes with its loop).
    KelvaniDesktopCore *m_core = nullptr;
    QPointer<Register> m_signInWizard;
    QThread *m_coreThread = nullptr;
    QPointer<MessengerMainWindow> m_mainWindow;
    StorageNotice *m_storageNotice = nullptr;
    // Between the core's answers and the main window; it outlives the core thread.
    AnswerQueue m_answers;
    bool m_signedIn = false;
};
