#pragma once

#include "app/ApplicationIdentity.h"
#include "app/StartupMetaTypes.h"
#include "runtime/SettingsStore.h"
#include "shell/KelvaniDesktop.h"
#include "startup/KelvaniDesktopCore.h"
#include "support/WebApiServerRig.h"

#include <QSignalSpy>

#include <memory>

// The whole program signed in against the local test web API: the application object with
// its real core on its own thread. Make it, give the rig's server the services the test
// needs, then start. Header only: interface tests alone link the interface. Test thread.
class SignedInDesktop
{
public:
    // Replies cross the core thread and the test server; a loaded machine may take a while.
    static constexpr int WaitMs = 20000;

    SignedInDesktop()
    {
        ApplicationIdentity::apply();
        registerStartupMetaTypes();
        rig = std::make_unique<WebApiServerRig>();
    }
    ~SignedInDesktop() { desktop.reset(); }

    // Seeds the test service's session, starts the program signed in and waits until its
    // core is initialised; false when the rig or the start failed.
    bool start()
    {
        if (!rig->isReady())
            return false;
        SettingsStore::instance()->removeAll();
        rig->seedSession();
        SettingsStore::instance()->saveSettings();
        return startAgain();
    }

    // Starts the program again on what the last run left (its preferences, session and
    // stores), as the next start after a restart or a quit finds them; false when it did not
    // start signed in.
    bool startAgain()
    {
        desktop.reset();
        desktop = std::make_unique<KelvaniDesktop>();
        if (!desktop->isSignedIn())
            return false;
        QSignalSpy initialised(desktop->core(), &KelvaniDesktopCore::initializingFinished);
        return initialised.wait(WaitMs);
    }

    std::unique_ptr<WebApiServerRig> rig;
    std::unique_ptr<KelvaniDesktop> desktop;
};
