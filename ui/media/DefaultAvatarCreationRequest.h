#pragma once

#include "model/conversation/ConversationType.h"

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

// The default avatar of a user, group, channel or bot without a picture: asked for by id,
// conversation type and size, and carrying the drawn avatar on return. Value type.
class DefaultAvatarCreationRequest
{
public:
    DefaultAvatarCreationRequest() = default;
    DefaultAvatarCreationRequest(const QString &userId, int type, const QSize &size);

    // Also the text the colours are chosen from.
    QString userId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    // A `ConversationType::Type`.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // Null on input; the avatar in device pixels on output.
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    // The wanted size in logical pixels.
    QSize size() const { return m_size; }
    void setSize(const QSize &size) { m_size = size; }

    // No id, type none, or a size that is not positive.
    bool isEmpty() const;
    void clear() { *this = DefaultAvatarCreationRequest(); }

    // Id, type and size: the image is never compared.
    bool operator==(const DefaultAvatarCreationRequest &other) const;
    bool operator!=(const DefaultAvatarCreationRequest &other) const { return !(*this == other); }

private:
    QString m_userId;
    int m_type = ConversationType::None;
    QImage m_image;
    QSize m_size{-1, -1};
};

Q_DECLARE_METATYPE(DefaultAvatarCreationRequest)
