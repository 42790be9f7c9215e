#pragma once

#include "model/entity/CustomKey.h"
#include "model/entity/CustomKeyboard.h"

#include <QList>
#include <QWidget>

class CustomKeyboardButton;
class CustomScrollArea;
class QVBoxLayout;

// A bot's reply keyboard over the composer of its chat: the bot's rows of keys, at most four
// rows in sight and the rest scrolled. Every change of the bot's keyboard replaces all keys;
// a press on a key is reported with the key. Owned by its chat window; GUI thread.
class BotCustomKeyboardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BotCustomKeyboardWidget(QWidget *parent);

    // Replaces all keys and fits the height to the rows, at most four of them.
    void setKeys(const CustomKeyboard &keys);
    // The key buttons, in row order.
    QList<CustomKeyboardButton *> buttons() const { return m_buttons; }
    CustomScrollArea *scrollArea() const { return m_scrollArea; }

signals:
    void keyPressed(CustomKey key);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildLayout();
    void clearKeys();
    void updateHeight(int rowCount);

    const int m_keySpacing;
    const int m_rowMargin;
    CustomScrollArea *m_scrollArea = nullptr;
    QWidget *m_rowsWidget = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<CustomKeyboardButton *> m_buttons;
};
