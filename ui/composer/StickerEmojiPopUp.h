#pragma once

#include "composer/StickerEmojiPopUpHeader.h"
#include "model/command/Command.h"
#include "model/sticker/StickerGroup.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class EmojiWidget;
class QFrame;
class QGraphicsOpacityEffect;
class QKeyEvent;
class QPropertyAnimation;
class QVBoxLayout;
class StickersWidget;

// The emoji and sticker picker that floats over the chat, just above the composer of the chat
// on screen: it fades in and out, switches between its emoji and sticker tabs and relays what
// they pick (to the shown chat window) and ask (to the main window). One process-wide
// instance, created without parent on first use and adopted by the content panel; GUI thread.
class StickerEmojiPopUp : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFadeMilliseconds = 700;

    static StickerEmojiPopUp *instance();
    ~StickerEmojiPopUp() override;

    // The answers of the sticker store, handed on to the sticker tab.
    void setStickersList(const QList<StickerGroup> &list);
    void addPackage(const StickerGroup &group);
    void removePackage(const QString &packageId);
    // Forgets the recent emojis, stored and in memory (logout, server-ordered reset).
    void removeDB();

    StickerEmojiPopUpHeader *header() const { return m_header; }
    EmojiWidget *emojiWidget() const { return m_emojiWidget; }
    StickersWidget *stickersWidget() const { return m_stickersWidget; }
    QPropertyAnimation *animation() const { return m_animation; }
    double opacity() const;

signals:
    void addTag(QString tag);
    void keyPressed(QKeyEvent *e);
    void requestInstalledStickersList();
    void sendSticker(QString packageId, QString itemNumber, QString version);
    void removeStickerPackage(QString packageId);
    void command(Command command, QVariant request);
    // The sticker panel's market button was pressed.
    void stickerMarketRequested();

public slots:
    // Shows the picker above the anchor (the composer bar) and fades it in; it opens on the
    // tab it was closed on.
    void open(QWidget *emojiBtn);
    void startClosing();
    void panelSelected(StickerEmojiPopUpHeader::Panel panel);
    void animationFinished();
    void animationValueChanged(const QVariant &var);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    StickerEmojiPopUp();
    // The bottom edge 5 px above the anchor; the left edge 10 px inside the anchor's left edge
    // in Persian, the right edge 10 px inside its right edge in English.
    void resolvePosition(QWidget *anchor);
    // Makes the picker as high as the room above the composer, when that is less than its
    // own height: its tab row, lists and package row stay in the window, the lists scrolling
    // in less. It gives up at most a share of its height; past that it covers the composer.
    void fitHeight(int room);
    void startShowAnimation();
    void fadeTo(double end);

    QFrame *m_frame;
    QVBoxLayout *m_frameLayout;
    StickerEmojiPopUpHeader *m_header;
    EmojiWidget *m_emojiWidget;
    StickersWidget *m_stickersWidget;
    QPropertyAnimation *m_animation;
    QGraphicsOpacityEffect *m_opacityEffect;
    int m_shortenedBy = 0;
};
