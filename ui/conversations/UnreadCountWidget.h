#pragma once

#include <QWidget>

// The unread badge of a conversation-list entry: the full count in a filled pill, gray for a
// muted conversation, nothing while the count is 0. Owned by its entry; GUI thread.
class UnreadCountWidget : public QWidget
{
    Q_OBJECT

public:
    explicit UnreadCountWidget(QWidget *parent = nullptr);

    // Stores the count, fits the widget to it and repaints.
    void setCount(int count);
    int count() const { return m_count; }
    // Stores the flag; the caller repaints.
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const int m_margin;
    int m_count = 0;
    bool m_muted = false;
};
