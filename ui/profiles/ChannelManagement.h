#pragma once

#include "kit/AbstractPopUp.h"

class EditChannel;
class MenuItem;
class QLabel;
class QMouseEvent;
class QVBoxLayout;
class QtMaterialFlatButton;

// The channel management menu of the admin channel page: edit the channel's information
// (the edit popup shows inside this menu) or delete the channel, which for anybody but the
// owner means leaving it; deleting and leaving ask first. It sends nothing itself: the page
// acts on its signals. Opens on its menu page every time. Owned by the admin page; GUI
// thread.
class ChannelManagement : public AbstractPopUp
{
    Q_OBJECT
public:
    enum Page { MenuPage = 0, EditPage = 1, DeletePage = 2 };

    ChannelManagement(EditChannel *editPopup, QWidget *parent);

    // The delete item and its question as the role calls them: delete for the owner, leave
    // for everybody else.
    void setMyRole(int role);
    void showPage(int page);

    int currentPage() const { return m_page; }
    MenuItem *editItem() const { return m_editItem; }
    MenuItem *deleteItem() const { return m_deleteItem; }
    QLabel *warningLabel() const { return m_warning; }
    QtMaterialFlatButton *yesButton() const { return m_yes; }
    QtMaterialFlatButton *noButton() const { return m_no; }
    QWidget *menuPage() const { return m_menuPage; }
    QWidget *confirmationPage() const { return m_confirmationPage; }

signals:
    void editChannelClicked();
    void deleteChannelClicked();

public slots:
    void menuClicked(QString id, QMouseEvent *event);
    void acceptPressed();
    void rejectPressed();
    void hideInitiated();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EditChannel *m_editPopup;
    int m_page = MenuPage;
    QVBoxLayout *m_layout;
    QLabel *m_title;
    QWidget *m_menuPage;
    MenuItem *m_editItem;
    MenuItem *m_deleteItem;
    QWidget *m_confirmationPage;
    QLabel *m_warning;
    QtMaterialFlatButton *m_yes;
    QtMaterialFlatButton *m_no;
};
