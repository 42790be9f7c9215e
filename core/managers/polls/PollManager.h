#pragma once

#include "managers/AbstractManager.h"
#include "model/conversation/UISetting.h"

#include <QMutex>

// The process-wide poll manager: poll results and votes, with its own authenticated
// requests. Created on first use without parent and lives on that thread (the GUI
// thread asks first) until the process ends; the core thread hands it the session values,
// so those sit behind a lock.
class PollManager : public AbstractManager
{
    Q_OBJECT

public:
    static PollManager *instance();

    // Keeps the user name, hash method and token for its own requests.
    void setUISetting(const UISetting &setting);
    UISetting uiSetting() const;

public slots:
    // Clears its data for the server-ordered reset and reports its part done.
    void knockStart() override;

private:
    PollManager();

    mutable QMutex m_lock;
    UISetting m_uiSetting;
};
