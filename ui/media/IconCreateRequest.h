#pragma once

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

// An icon picture to be tinted in one colour at a size, and on return the tinted icon.
// Value type; travels only in direct connections on the GUI thread.
class IconCreateRequest
{
public:
    IconCreateRequest() = default;
    IconCreateRequest(const QString &path, const QColor &color, const QSize &size);

    // A file name or resource path.
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    // The wanted size in logical pixels.
    QSize size() const { return m_size; }
    void setSize(const QSize &size) { m_size = size; }
    // Null on input; the tinted icon in device pixels on output.
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

    // No path, an invalid colour, or width and height both 0 (a negative size is not empty).
    bool isEmpty() const;
    void clear() { *this = IconCreateRequest(); }

    // Path, colour, size and image all equal.
    bool operator==(const IconCreateRequest &other) const;
    bool operator!=(const IconCreateRequest &other) const { return !(*this == other); }

private:
    QString m_path;
    QColor m_color;
    QSize m_size{-1, -1};
    QImage m_image;
};

Q_DECLARE_METATYPE(IconCreateRequest)
