#pragma once

#include <QObject>

// Looks for, downloads and installs updates of the program. For now it finds none: the
// update check, the download and the update program arrive with the updater. Owned by main.
class UpdateDownloader : public QObject
{
    Q_OBJECT
public:
    explicit UpdateDownloader(QObject *parent = nullptr);

    // True when a downloaded forced update was installed and its program started; the
    // caller then ends the run.
    bool initUpdateCheck();

signals:
    void updateIsAvailable(const QString &appVersion, bool forceUpdate, const QString &updateDes);
    void webSiteupdateIsAvailable();

public slots:
    void checkAndUpdateAppByUser();
};
