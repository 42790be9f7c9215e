#pragma once

#include <QNetworkInterface>
#include <QString>

// What the device id needs to know of one network interface. A plain value so that the
// interface rules can be exercised with made-up interfaces.
struct NetworkInterfaceInfo {
    bool valid = false;
    bool loopBack = false;
    QString hardwareAddress;
    QString name;
    QString humanReadableName;
    int index = 0;

    static NetworkInterfaceInfo from(const QNetworkInterface &interface)
    {
        NetworkInterfaceInfo info;
        info.valid = interface.isValid();
        info.loopBack = interface.flags().testFlag(QNetworkInterface::IsLoopBack);
        info.hardwareAddress = interface.hardwareAddress();
        info.name = interface.name();
        info.humanReadableName = interface.humanReadableName();
        info.index = interface.index();
        return info;
    }
};
