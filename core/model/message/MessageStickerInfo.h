#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

class Message;

// The sticker a STICKER message shows: package, sticker and package version, plus the
// sender's user id, kept locally for the sticker server's image request.
class MessageStickerInfo
{
public:
    MessageStickerInfo() = default;
    explicit MessageStickerInfo(const QJsonObject &json);
    // The sticker of a STICKER message, its sender the message's user id; empty for any
    // other minor type (MessageContent.cpp).
    explicit MessageStickerInfo(const Message &message);

    QString stickerId() const { return m_stickerId; }
    void setStickerId(const QString &id) { m_stickerId = id; }
    QString stickerPackageId() const { return m_stickerPackageId; }
    void setStickerPackageId(const QString &id) { m_stickerPackageId = id; }
    QString stickerVersion() const { return m_stickerVersion; }
    void setStickerVersion(const QString &version) { m_stickerVersion = version; }
    QString fromUsername() const { return m_fromUsername; }
    void setFromUsername(const QString &name) { m_fromUsername = name; }

    // Empty when the sticker, package or version is empty; the sender does not count.
    bool isEmpty() const;
    // Empties the three identifying texts; the sender stays.
    void clear();

    static const QStringList &requiredKeys();
    static bool hasRequiredKeys(const QJsonObject &json);
    // An empty object for an empty record.
    QJsonObject toJson() const;
    // Clears, then false when a key is missing; a non-string value reads as empty text.
    bool fromJson(const QJsonObject &json);

    // Compares the package, sticker and version; the sender is ignored.
    bool operator==(const MessageStickerInfo &other) const;
    bool operator!=(const MessageStickerInfo &other) const { return !(*this == other); }

private:
    QString m_stickerId;
    QString m_stickerPackageId;
    QString m_stickerVersion;
    QString m_fromUsername;
};

Q_DECLARE_METATYPE(MessageStickerInfo)
