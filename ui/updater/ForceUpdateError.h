#pragma once

#include "kit/AbstractPopUp.h"

class QLabel;
class QtMaterialFlatButton;

// The popup the main window shows when the service finds this version too old: its
// button opens the download web site. Made by the main window without parent and kept;
// GUI thread.
class ForceUpdateError : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit ForceUpdateError(QWidget *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void updateClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_message;
    QtMaterialFlatButton *m_button;
};
