#pragma once

#include <QString>
#include <QVector>

// Where the chat-background gallery finds its eight pictures: pre-signed object addresses on
// the file server, a thumbnail and the full picture of each. The built-in addresses apply
// unless the "ChatBackgroundPictures" setting holds a well-formed list in their place.
// Stateless; safe on any thread.
class ChatBackgroundPictures
{
public:
    struct Picture {
        QString thumbnailUrl;
        QString pictureUrl; // also the picture's id in the preferences
        bool operator==(const Picture &other) const
        {
            return thumbnailUrl == other.thumbnailUrl && pictureUrl == other.pictureUrl;
        }
    };

    static constexpr int kCount = 8;

    // The settings store's key; its value is a JSON array of [thumbnail, picture] pairs.
    static QString settingKey();
    static QVector<Picture> builtIn();
    // The setting's pictures when it holds a well-formed list, else the built-in ones.
    static QVector<Picture> current();

    // Both addresses name one object of 40 hexadecimal digits of one storage account, the
    // thumbnail as "/sc/<name>.thumbnail.jpg" and the picture as "/mc/<name>.jpg", each
    // signed by its own "temp_url_sig" query (40 hexadecimal digits) with its expiry.
    static bool isWellFormed(const Picture &picture);
    static QString toSettingText(const QVector<Picture> &pictures);
    // False (out untouched) unless the text is a list of exactly kCount well-formed pictures.
    static bool fromSettingText(const QString &text, QVector<Picture> *out);
};
