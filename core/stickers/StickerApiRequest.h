#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One request to the sticker server: which kind, the body exactly as sent and the id
// placed into its path. A value record queued by StickerApi and carried by its error signal.
class StickerApiRequest
{
public:
    enum RequestType {
        SRT_StickerDownload = 0,
        SRT_Authentication = 1,
        SRT_BrowseCategories = 2,
        SRT_BrowseFree = 3,
        SRT_BrowseDownloads = 4,
        SRT_BrowseStar = 5,
        SRT_BrowseDate = 6,
        SRT_BrowseCategory = 7,
        SRT_PackageView = 8,
        SRT_PackageOpen = 9,
        SRT_PackageDownload = 10,
        SRT_PackageStars = 11,
        SRT_Banner = 12,
        SRT_None = 13,
    };

    StickerApiRequest() = default;
    StickerApiRequest(RequestType type, const QJsonObject &body, const QString &index = QString())
        : m_type(type), m_body(body), m_index(index) {}

    RequestType type() const { return m_type; }
    void setType(RequestType type) { m_type = type; }
    QJsonObject body() const { return m_body; }
    void setBody(const QJsonObject &body) { m_body = body; }
    // A package or category id; empty for the kinds without one.
    QString index() const { return m_index; }
    void setIndex(const QString &index) { m_index = index; }
    // Whether the server already sent this request back for a fresh session once.
    bool isRepeat() const { return m_repeat; }
    void setRepeat(bool repeat) { m_repeat = repeat; }

    // True for SRT_None.
    bool isEmpty() const { return m_type == SRT_None; }
    // SRT_None, an empty body and no index.
    void clear();

private:
    RequestType m_type = SRT_None;
    QJsonObject m_body;
    QString m_index;
    bool m_repeat = false;
};

Q_DECLARE_METATYPE(StickerApiRequest)
Q_DECLARE_METATYPE(StickerApiRequest::RequestType)
