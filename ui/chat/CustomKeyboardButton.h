#pragma once

#include "kit/FlatButtonWithEmoji.h"
#include "model/entity/CustomKey.h"

class QtMaterialRippleOverlay;

// One key of a bot's reply keyboard. Its label is the bot's text, shown as plain text and cut
// at the button's width without breaking an emoji; the start key reads "Start" instead. A left
// press released on the button reports the key. Owned by its keyboard; GUI thread.
class CustomKeyboardButton : public FlatButtonWithEmoji
{
    Q_OBJECT
public:
    // Every key's height, before scaling.
    static constexpr int kKeyHeight = 35;

    CustomKeyboardButton(const CustomKey &key, QWidget *parent);

    CustomKey key() const { return m_key; }
    // The label the key was given before any cut.
    QString fullText() const { return m_fullText; }

signals:
    void onClick(CustomKey key);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setKey(const CustomKey &key);
    void showLabel(int width);

    CustomKey m_key;
    QString m_fullText;
    QtMaterialRippleOverlay *m_rippleOverlay;
};
