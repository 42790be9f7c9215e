#pragma once

#include "model/message/MessageStickerInfo.h"
#include "model/sticker/StickerResolution.h"

#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>

// The image URLs of one sticker by resolution, with the sticker they belong to: the
// sticker server's answer to a sticker of a message, and the sticker manager's cache entry.
class StickerUrl
{
public:
    StickerUrl() = default;
    explicit StickerUrl(const MessageStickerInfo &sticker) : m_sticker(sticker) {}

    MessageStickerInfo stickerInfo() const { return m_sticker; }
    void setStickerInfo(const MessageStickerInfo &sticker) { m_sticker = sticker; }
    QMap<StickerResolution::Resolution, QString> urls() const { return m_urls; }
    void setUrls(const QMap<StickerResolution::Resolution, QString> &urls) { m_urls = urls; }
    // The empty text when the resolution has none.
    QString url(StickerResolution::Resolution resolution) const;
    void setUrl(StickerResolution::Resolution resolution, const QString &url);
    // The URL of the highest resolution that has a non-empty one; empty when none has.
    QString bestUrl() const;

    // Reads the sticker ("StickerID", "PackageStickerID", "StickerVersion", "FromUsername",
    // each empty when missing), then, when "Resolution" is present, the URLs of
    // "StickerURL". True when at least one URL was read.
    bool fromJson(const QJsonObject &json);
    // Replaces the URLs by those members whose name is a resolution name, read as text.
    void urlsFromJson(const QJsonObject &json);
    // One member per named resolution, holding its URL.
    QJsonObject urlsToJson() const;

private:
    MessageStickerInfo m_sticker;
    QMap<StickerResolution::Resolution, QString> m_urls;
};

Q_DECLARE_METATYPE(StickerUrl)
