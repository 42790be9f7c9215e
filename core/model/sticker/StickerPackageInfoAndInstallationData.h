#pragma once

#include "model/sticker/StickerPackageInfo.h"

#include <QMetaType>

// A package's details with its state on this device, as the package page shows them.
class StickerPackageInfoAndInstallationData : public StickerPackageInfo
{
public:
    enum InstallationState {
        Available = 0,
        // Waiting for its links, downloading or installing.
        OnItsWay = 1,
        Installed = 2,
    };

    StickerPackageInfoAndInstallationData() = default;
    explicit StickerPackageInfoAndInstallationData(const StickerPackageInfo &info)
        : StickerPackageInfo(info) {}

    int installationState() const { return m_installationState; }
    void setInstallationState(int state) { m_installationState = state; }
    // Progress value and maximum.
    qint64 downloaded() const { return m_downloaded; }
    void setDownloaded(qint64 downloaded) { m_downloaded = downloaded; }
    qint64 total() const { return m_total; }
    void setTotal(qint64 total) { m_total = total; }

private:
    int m_installationState = Available;
    qint64 m_downloaded = 0;
    qint64 m_total = 0;
};

Q_DECLARE_METATYPE(StickerPackageInfoAndInstallationData)
