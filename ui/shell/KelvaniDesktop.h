#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRect>
#include <memory>

#include <QXmppClient.h>

class KelvaniDesktopCore;
class QLabel;
class QThread;
class QWidget;

// The application object: starts the core on its own thread, fixes the interface scale
// and language and loads the theme before any window exists, builds the interface for the
// run and takes the messages of later starts and the updater's notices. For now it shows a
// placeholder window; the main window and the sign-in wizard arrive with the shell. Owned
// by main; the core and its thread live until the process ends.
class KelvaniDesktop : public QObject
{
    Q_OBJECT
public:
    explicit KelvaniDesktop(QObject *parent = nullptr);
    ~KelvaniDesktop() override;

    QWidget *window() const;
    KelvaniDesktopCore *core() const { return m_core; }
    bool isSignedIn() const { return m_signedIn; }

    // Sets the conversation list's page size once at start, from the tallest screen: as many
    // entries as it shows, and two more. With no screen the built-in size stays.
    static void initConversationFilterBaseCount();
    static void initConversationFilterBaseCount(const QList<QRect> &screenGeometries);

signals:
    // The user asked to install the downloaded update.
    void updateApp();
    // A message from a later start, passed on to the main window.
    void receivedMessage(quint32 instanceId, const QByteArray &message);
    // The interface is ready for the core's first answers.
    void initializeCore();

public slots:
    // Passes the message on; "Raise" and links to a lookup or a channel raise the window.
    void onReceivedMessage(quint32 instanceId, const QByteArray &message);
    void updateIsAvailable(const QString &appVersion, bool forceUpdate, const QString &updateDes);
    void webSiteupdateIsAvailable();
    void aboutToQuit();

private slots:
    void coreLoadingFinished(QXmppClient::State state);

private:
    void startCore();
    void raiseWindow();

    std::unique_ptr<QLabel> m_window;
    KelvaniDesktopCore *m_core = nullptr;
    QThread *m_coreThread = nullptr;
    bool m_signedIn = false;
};
