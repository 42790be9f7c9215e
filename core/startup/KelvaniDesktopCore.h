#pragma once

#include "webapi/KelvaniWebApi.h"

#include <QObject>
#include <QString>

#include <QXmppClient.h>

class Manager;

// The root of everything on the core thread: owns the web-API facade and the central
// manager, decides at start whether a user is signed in on this machine, and wires the
// web API to the managers only once they have all loaded. Created by the application
// object without parent, moved to a thread of its own and kept for the whole run.
class KelvaniDesktopCore : public QObject
{
    Q_OBJECT

public:
    explicit KelvaniDesktopCore(QObject *parent = nullptr);

    // Whether a user is signed in on this machine. Runs on the GUI thread once, before
    // the core thread does any work: a foreign machine's sign-in wipes the application's
    // data; an older installation's sign-in of this machine is migrated.
    static bool checkLoginStatus();
    // Whether the stored machine GUID is this machine's; records it when none is stored.
    static bool checkDevice();
    // Copies the session values from the settings into the process-wide ones.
    static void transferSetting();

    Manager *manager() const { return m_manager; }
    KelvaniWebApi *webApi() { return &m_webApi; }

signals:
    // Every manager has loaded and the web API is wired; `state` is the chat client's.
    void loadingFinished(QXmppClient::State state);
    void initializingFinished();
    void countryPrefix(QString prefix);
    void stopThreads();

public slots:
    void startLoading();
    void managerLoadingFinished();
    void onInitialize();
    void knockStart();
    void startRegisteration(QString phoneNo);
    void startActivation(QString pinCode);
    void startIVRRequest();
    void startClientCountry();
    void setRandomSeed();
    void quit();
    void aboutToQuit();

private:
    KelvaniWebApi m_webApi;
    Manager *m_manager = nullptr;
    bool m_webApiWired = false;
};
