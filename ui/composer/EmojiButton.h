#pragma once

#include <QLabel>
#include <QString>

class EmojiEntry;

// One cell of the emoji panel: the picture of an emoji of the table, which reports its text on
// a left click and marks the hover with a grey rounded ground. Owned by its grid; GUI thread.
class EmojiButton : public QLabel
{
    Q_OBJECT
public:
    explicit EmojiButton(QWidget *parent);
    EmojiButton(const EmojiEntry *entry, QWidget *parent);

    // Room around the picture in each direction, together.
    static constexpr int kPadding = 8;
    // The side of a cell: the picker's emoji size and the room around it.
    static int side();

    // Shows the emoji at the picker's size; nothing is drawn again when it is the one shown.
    void setEmoji(const EmojiEntry *entry);
    QString emojiText() const { return m_emojiStr; }

signals:
    void clicked(QString emojiStr);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_emojiStr;
};
