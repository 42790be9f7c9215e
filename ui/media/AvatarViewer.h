#pragma once

#include "files/StaticFile.h"
#include "media/AvatarCreationRequest.h"
#include "media/DefaultAvatarCreationRequest.h"
#include "model/conversation/ConversationType.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>

class AvatarCreator;
class QMouseEvent;

// The circular picture of a user, group, channel or bot wherever the interface shows one:
// fetches the picture of its URL, has the avatar creator clip it or draw the default
// avatar, and shows only results that still match what it shows; with an official badge,
// a selected look and a click signal. Owned by its parent widget; GUI thread.
class AvatarViewer : public QLabel
{
    Q_OBJECT

public:
    explicit AvatarViewer(QWidget *parent = nullptr);
    ~AvatarViewer() override;

    // A new id forgets the downloaded avatar shown; nothing is asked for.
    void setUserId(const QString &id);
    // Stores the type and asks for the default avatar.
    void setConversationType(const ConversationType::Type &type);
    // Also the widget's fixed size; nothing is asked for.
    void setAvatarSize(const QSize &size);
    // A new URL is fetched (the shown picture stays until its circle arrives); the same URL
    // again asks for nothing; an empty URL brings back the default avatar.
    void setAvatarUrl(const QString &url);
    void setAvatar(const QString &userId, const QString &avatarUrl);
    // The default avatar of this id and type; the URL stays.
    void showDefaultAvatar(const QString &userId, ConversationType::Type type);
    // Lets the next default avatar replace a downloaded one.
    void clear();

    void setClickable(bool clickable) { m_clickable = clickable; }
    bool isClickable() const { return m_clickable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isSelectable() const { return m_selectable; }
    // Repaints: a selectable viewer shows its selected look.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Made once, a third of the width, in the corner after the text's end; later calls only
    // show or hide it.
    void setOfficialBadge(bool show);
    void setAvatarPixmap(const QPixmap &pixmap);

    QString userId() const { return m_userId; }
    QString avatarUrl() const { return m_avatarUrl; }
    QSize avatarSize() const { return m_avatarSize; }
    ConversationType::Type conversationType() const { return m_conversationType; }
    // The avatar alone, without badge or selected look.
    QPixmap avatarPixmap() const { return m_avatarPixmap; }

signals:
    void onClick();
    // The picture as downloaded, before it is made a circle.
    void avatarDownloadFinished(QImage avThumbnail);
    void avatarDownloadFailed();
    // Emitting it asks for a default avatar.
    void setDefaultAvatar(ConversationType::Type t, QString userID, QSize avatarsize);
    void setDownloadedAvatar(QImage image);

public slots:
    void imageReady(QImage image);
    void downloadError(QString Error);
    void downloadCanceled();
    void downloadingProgress(qlonglong downloaded, qlonglong total);
    void makeDefaultAvatar(ConversationType::Type type, QString userID, QSize avatarSize);
    void makeDownloadedAvatar(QImage image);
    void avatarReady(AvatarCreationRequest result);
    void defaultAvatarReady(DefaultAvatarCreationRequest result);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The creator, heard from the first request on.
    AvatarCreator *creator();
    void showResult(const QImage &image);
    void refreshPixmap();
    QPixmap selectedPixmap() const;

    QLabel *m_officialBadge = nullptr;
    QString m_userId;
    StaticFile m_staticFile;
    // A viewer that is never told its type shows the user look.
    ConversationType::Type m_conversationType = ConversationType::User;
    QPixmap m_avatarPixmap;
    bool m_selectable = false;
    bool m_selected = false;
    bool m_clickable = true;
    QSize m_avatarSize{-1, -1};
    QString m_avatarUrl;
    // A downloaded avatar is shown: default avatars are refused.
    bool m_avatarSet = false;
    bool m_creatorConnected = false;
};
