#pragma once

#include "model/command/Command.h"

#include <QString>
#include <QVariant>
#include <QWidget>

class QKeyEvent;

// The emoji and sticker picker shown over the chat: what it picks goes to the shown chat
// window, its requests to the main window. For now an empty, hidden page; the emoji and
// sticker panels grow on it. One process-wide instance, created without parent on first
// use and adopted by the content panel; GUI thread.
class StickerEmojiPopUp : public QWidget
{
    Q_OBJECT
public:
    static StickerEmojiPopUp *instance();
    ~StickerEmojiPopUp() override;

signals:
    void command(Command command, QVariant request);
    void requestInstalledStickersList();
    void removeStickerPackage(const QString &packageId);
    void addTag(const QString &tag);
    void keyPressed(QKeyEvent *event);
    void sendSticker(const QString &packageId, const QString &stickerId, const QString &fileName);

private:
    StickerEmojiPopUp();
};
