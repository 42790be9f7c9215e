#pragma once

#include "media/AvatarViewer.h"
#include "model/entity/Contact.h"

#include <QWidget>

class FlatTextArea;
class QLabel;
class QtMaterialIconButton;

// The drawer's header: the signed-in user's avatar, name and number, and the button of the
// personal cloud, which works once the user's own profile has arrived. Owned by the drawer
// panel; GUI thread.
class UserInfo : public QWidget
{
    Q_OBJECT
public:
    explicit UserInfo(QWidget *parent = nullptr);

    // Shows the user and keeps the contact for the personal cloud.
    void setContact(const Contact &contact);
    Contact contact() const { return m_contact; }
    QtMaterialIconButton *cloudButton() const { return m_cloudButton; }
    AvatarViewer *avatar() { return &m_avatar; }
    QString name() const;
    QString number() const;

signals:
    void personalCloud(Contact contact);
    void closeSignal();

public slots:
    // Nothing before the first own profile.
    void personalCloudClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AvatarViewer m_avatar;
    FlatTextArea *m_nameText = nullptr;
    QLabel *m_numberLabel = nullptr;
    QtMaterialIconButton *m_cloudButton = nullptr;
    Contact m_contact;
};
