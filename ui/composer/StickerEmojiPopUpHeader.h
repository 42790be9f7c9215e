#pragma once

#include <QWidget>

class QHBoxLayout;
class QtMaterialFlatButton;

// The picker's two tabs, emojis and stickers; the active one is filled in the primary colour,
// the other in grey. Owned by the picker; GUI thread.
class StickerEmojiPopUpHeader : public QWidget
{
    Q_OBJECT
public:
    enum Panel { Emoji = 0, Sticker = 1 };
    Q_ENUM(Panel)

    explicit StickerEmojiPopUpHeader(QWidget *parent);

    Panel currentPanel() const { return m_currentPanel; }
    QtMaterialFlatButton *emojiTab() const { return m_emojiTab; }
    QtMaterialFlatButton *stickerTab() const { return m_stickerTab; }

signals:
    void panelSelected(StickerEmojiPopUpHeader::Panel panel);

public slots:
    void emojiButtonClicked();
    void stickerButtonClicked();

private:
    // Marks the panel's tab active and announces it; nothing when it already is.
    void select(Panel panel);

    QtMaterialFlatButton *m_emojiTab;
    QtMaterialFlatButton *m_stickerTab;
    QHBoxLayout *m_layout;
    Panel m_currentPanel = Emoji;
};
