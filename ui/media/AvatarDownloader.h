#pragma once

#include "files/StaticFile.h"
#include "model/conversation/ConversationType.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

class Contact;

// The avatar and name of one member of a chat, for the messages its chat window shows:
// the default avatar at once, then the member's circular picture when it arrives, each
// announced with the name. Draws on the GUI thread itself. Owned by its chat window.
class AvatarDownloader : public QObject
{
    Q_OBJECT

public:
    explicit AvatarDownloader(QObject *parent = nullptr);
    ~AvatarDownloader() override;

    // Nothing is redrawn.
    void setAvatarSize(const QSize &size);
    // Stores the id and makes the avatar its default (user look); nothing is announced.
    void setUserId(const QString &id);
    // Without a thumbnail URL the name is announced alone (null pixmap); with one the
    // picture is fetched and announced with the name when it arrives.
    void setContact(const Contact &contact);

    QPixmap avatar() const { return m_avatar; }
    QString userNickName() const { return m_userNickName; }

    // The default avatar of this type and id at the size in device pixels, drawn on the GUI
    // thread: bots and unknown types get the user's icon.
    static QPixmap defaultAvatarPixmap(ConversationType::Type type, const QString &userId, const QSize &size);

signals:
    // A null avatar: only the name is new.
    void avatarChanged(QString userID, QString userNickName, QPixmap avatar);

public slots:
    void imageReady(QImage image);
    void downloadError(QString Error);
    void downloadCanceled();
    void downloadingProgress(qlonglong downloaded, qlonglong total);

private:
    // The name shown for the contact: "you" in the interface's language for the user.
    static QString shownName(const Contact &contact);
    void disconnectFile();

    QString m_userId;
    QString m_userNickName;
    QPixmap m_avatar;
    StaticFile m_staticFile;
    QSize m_avatarSize;
};
