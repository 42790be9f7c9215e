#pragma once

#include "kit/AbstractPopUp.h"

class QLabel;
class QVBoxLayout;

// The please-wait popup the main window shows while a server-ordered reset runs. Child of
// the main window; GUI thread.
class UpdatingPleaseWaitWidget : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit UpdatingPleaseWaitWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QLabel *m_icon;
    QLabel *m_status;
    QLabel *m_wait;
};
