#pragma once

#include "runtime/AbstractData.h"

#include <QMetaType>
#include <QString>

// One package archive on its way: the package, the link it comes from and its progress.
// Carried by the package downloader's signals and the download progress answer.
class StickerPackageDownloadPair : public AbstractData
{
public:
    StickerPackageDownloadPair() = default;
    StickerPackageDownloadPair(const QString &packageId, const QString &url)
        : m_packageId(packageId), m_url(url) {}

    // Empty texts, both counts 0.
    void clear() override;
    // True without a package id or a link.
    bool isEmpty() const override;

    QString packageId() const { return m_packageId; }
    void setPackageId(const QString &packageId) { m_packageId = packageId; }
    // The archive link; the download queue's reports are matched by it.
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    // As the queue reports it; 0 until the first report.
    qint64 total() const { return m_total; }
    void setTotal(qint64 total) { m_total = total; }
    qint64 downloaded() const { return m_downloaded; }
    void setDownloaded(qint64 downloaded) { m_downloaded = downloaded; }

    // The same package from the same link, whatever the progress.
    bool operator==(const StickerPackageDownloadPair &other) const;
    bool operator!=(const StickerPackageDownloadPair &other) const { return !(*this == other); }

private:
    QString m_packageId;
    QString m_url;
    qint64 m_total = 0;
    qint64 m_downloaded = 0;
};

Q_DECLARE_METATYPE(StickerPackageDownloadPair)
