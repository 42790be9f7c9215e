#pragma once

#include <QWidget>

class QHBoxLayout;

// The strip that holds the conversation tab's filter buttons in a row on the side panel's
// background, with one pixel of it showing underneath. Owned by the tab; GUI thread.
class ConversationTabWidgets : public QWidget
{
    Q_OBJECT

public:
    explicit ConversationTabWidgets(QWidget *parent = nullptr);

    void addWidget(QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout;
};
