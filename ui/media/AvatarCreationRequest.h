#pragma once

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

// A downloaded picture to be made a circular avatar, and on return the avatar itself;
// `id` is how the asker recognises its answer (an avatar view passes its URL). Value type.
class AvatarCreationRequest
{
public:
    AvatarCreationRequest() = default;
    AvatarCreationRequest(const QString &id, const QImage &image, const QSize &size);

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    // On input the picture; on output the avatar, in device pixels.
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    // The wanted size in logical pixels.
    QSize size() const { return m_size; }
    void setSize(const QSize &size) { m_size = size; }

    // No id, no picture, or a size that is not positive.
    bool isEmpty() const;
    void clear() { *this = AvatarCreationRequest(); }

    // Id and size only: the picture is never compared.
    bool operator==(const AvatarCreationRequest &other) const;
    bool operator!=(const AvatarCreationRequest &other) const { return !(*this == other); }

private:
    QString m_id;
    QImage m_image;
    QSize m_size{-1, -1};
};

Q_DECLARE_METATYPE(AvatarCreationRequest)
