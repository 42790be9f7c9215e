#pragma once

#include "kit/PopUpWarning.h"
#include "model/command/Command.h"
#include "model/entity/ChannelInfo.h"
#include "profiles/ProfilePage.h"

#include <QVariant>

class AvatarViewer;
class ConversationMuteStatusUpdate;
class FlatTextArea;
class QLabel;
class QtMaterialCheckBox;
class QtMaterialFlatButton;
class Thumbnail;

// The profile page of a channel for everybody who does not administer it (a follower, a
// visitor, or somebody only previewing it): the channel's face, a way back to its chat,
// notifications on or off and leaving it after a question. Names, descriptions and links
// come from the channel's owner and show as plain text. One instance for the run, owned by
// the profiles controller, which refills it for every channel it opens; GUI thread.
class ChannelProfileNormal : public ProfilePage
{
    Q_OBJECT
public:
    // What the shared warning answers for this page's question: the channel id plus this.
    static const QString kApplicatorSuffix;

    explicit ChannelProfileNormal(QWidget *parent = nullptr);

    // Every call refills the page, also for the channel already shown.
    void setChannelInfo(ChannelInfo ch);
    // Applies only to a channel answer about the shown channel.
    void muteStatusChanged(ConversationMuteStatusUpdate update);
    QString channelID() const { return m_channel.channelID(); }
    ChannelInfo channelInfo() const { return m_channel; }

    // The rows, for the controller and the tests.
    AvatarViewer *avatar() const { return m_avatar; }
    FlatTextArea *nameArea() const { return m_name; }
    QLabel *membersLabel() const { return m_members; }
    FlatTextArea *descriptionArea() const { return m_description; }
    QLabel *descriptionCaption() const { return m_descriptionCaption; }
    QLabel *linkCaption() const { return m_linkCaption; }
    QLabel *linkLabel() const { return m_link; }
    QtMaterialCheckBox *notificationsBox() const { return m_notifications; }
    QtMaterialFlatButton *viewButton() const { return m_view; }
    QtMaterialFlatButton *leaveButton() const { return m_leave; }

signals:
    void command(Command cm, QVariant var);

public slots:
    void backButtonPressed();
    void hideWidget();
    void LeaveChannelPressed();
    void AckForWarningReceive(PopUpWarning::response response, QString applicator);
    void muteClicked();
    void avatarClicked();
    void viewChannelPressed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QString applicator() const;

    ChannelInfo m_channel;
    AvatarViewer *m_avatar;
    FlatTextArea *m_name;
    QLabel *m_members;
    QtMaterialFlatButton *m_view;
    QLabel *m_descriptionCaption;
    FlatTextArea *m_description;
    QLabel *m_linkCaption;
    QLabel *m_link;
    QtMaterialCheckBox *m_notifications;
    QLabel *m_reportAbuse;
    QtMaterialFlatButton *m_leave;
};
