#pragma once

#include "runtime/DataBase.h"

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QVector>

class CustomScrollArea;
class EmojiButtonsPanel;
class QKeyEvent;
class QVBoxLayout;

// The emoji tab of the picker: one scrolling column of the recent emojis and the seven
// sections of the emoji table. A click hands the emoji's text on and moves it to the front of
// the recent list, which is kept in the machine-bound "emojiDataBase". Built once inside the
// picker and kept as long as it; GUI thread.
class EmojiWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMaxRecents = 32;

    explicit EmojiWidget(QWidget *parent);
    ~EmojiWidget() override;

    // Rebuilds the recent grid from the list; hidden while the list is empty. The first call
    // (or the first showing) builds the seven sections too.
    void refreshRecentPanel();
    // Refreshes the recent grid and shows the panel (the emoji tab was chosen).
    void showPanel();
    // Makes the emoji list this many pixels lower than its own height (0: its own height); it
    // scrolls in what is left.
    void shortenBy(int pixels);

    QStringList recentEmojis() const { return m_recents; }
    EmojiButtonsPanel *recentPanel() const { return m_recentPanel; }

signals:
    void addTag(QString emojiTag);
    void keyPressed(QKeyEvent *e);

public slots:
    void emojiClicked(const QString &string);
    // Deletes the stored recent list and forgets it (logout, server-ordered reset); later
    // clicks are remembered for the run only.
    void removeDB();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void makeRecentPanel();
    void buildSections();
    void loadRecents();
    void storeRecents();
    void showSectionsInView();

    QVBoxLayout *m_mainLayout;
    CustomScrollArea *m_scrollArea;
    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    DataBase m_db;
    QStringList m_recents;
    EmojiButtonsPanel *m_recentPanel = nullptr;
    QVector<EmojiButtonsPanel *> m_sections;
};
