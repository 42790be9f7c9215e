#pragma once

#include "kit/CustomScrollArea.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/entity/Contact.h"

#include <QLabel>
#include <QWidget>

class MenuItem;
class MenuList;
class UserInfo;

// The drawer panel: the user's header, the scrollable rows, the update button shown once
// the web site offers a newer version, and the version. A press on a part that takes no
// press asks the drawer to close. Child of the drawer's layer; GUI thread.
class SideMenu : public QWidget
{
    Q_OBJECT
public:
    explicit SideMenu(QWidget *parent = nullptr);

    void addMenuItem(MenuItem *item);
    void addMenuWidget(QWidget *widget);
    void setContact(const Contact &contact);
    // Shows the update button for the rest of the run.
    void showUpdateButton();

    UserInfo *userInfo() const { return m_userInfo; }
    MenuList *menuList() const { return m_menuList; }
    QtMaterialFlatButton *updateButton() { return &m_updateButton; }
    QLabel *versionLabel() { return &m_versionLabel; }
    // The download page the update button opens: https on the download site's host, "/dl".
    static QUrl downloadPageUrl();

signals:
    void personalCloud(Contact contact);
    void closeSignal();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void openDownloadUpdatePage();

private:
    UserInfo *m_userInfo = nullptr;
    MenuList *m_menuList = nullptr;
    CustomScrollArea m_scrollArea;
    QtMaterialFlatButton m_updateButton;
    QLabel m_versionLabel;
};
