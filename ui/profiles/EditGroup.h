#pragma once

#include "kit/AbstractPopUp.h"
#include "model/entity/GroupInfo.h"
#include "profiles/AvatarChoice.h"

#include <QPixmap>
#include <QPointer>

class AvatarUpload;
class IconButton;
class LineEditWithEmoji;
class QLabel;
class QtMaterialFlatButton;
class WaitingSpinnerWidget;

// The popup in which a group's name, description and avatar are changed. The group's
// profile page owns one, fills it before every showing (setGroupInfo, setGroupAvatar),
// sends what groupInfoChanged carries as CMD_GroupEdit and hands back the result code
// (setEditResult). "_Submit" sends only a changed record; with a new picture it waits for
// the upload and then always sends the record as it was at the submit with the picture's
// addresses. The popup stays open, disabled under a spinner, until the result: 200 closes
// it, any other code leaves it open with the user's text. Toasts show only while the main
// window is the active one. GUI thread.
class EditGroup : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit EditGroup(QWidget *parent = nullptr);

    // The record to edit; replaces the fields, stops waiting and forgets a chosen picture.
    void setGroupInfo(GroupInfo info);
    // Null: the camera icon; otherwise the group's picture with the camera on hover.
    void setGroupAvatar(QPixmap pix);
    // The result code of the CMD_GroupEdit sent for this popup.
    void setEditResult(int code);
    GroupInfo groupInfo() const { return m_group; }

    // The parts the tests drive.
    LineEditWithEmoji *nameField() const { return m_name; }
    LineEditWithEmoji *descriptionField() const { return m_description; }
    QLabel *errorLabel() const { return m_error; }
    IconButton *cameraButton() const { return m_camera; }
    QtMaterialFlatButton *submitButton() const { return m_submit; }
    WaitingSpinnerWidget *spinner() const { return m_spinner; }

signals:
    void groupInfoChanged(GroupInfo gInfo);

public slots:
    void ChangeImagePressed();
    void AckButtonPressed();
    void ignorePressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The stored record with the name and description as the form holds them now.
    GroupInfo editedRecord() const;
    void uploadEnded(AvatarUpload *upload, const GroupInfo &edited, const QString &fileUrl,
                     const QString &thumbnailUrl);
    void uploadFailed(AvatarUpload *upload);
    void toast(const QString &text);

    GroupInfo m_group;
    AvatarChoice m_avatar;
    // The upload the spinner waits for; a refill lets go of it (its edit is still sent).
    QPointer<AvatarUpload> m_upload;
    IconButton *m_camera;
    QLabel *m_title;
    QLabel *m_nameCaption;
    LineEditWithEmoji *m_name;
    QLabel *m_error;
    LineEditWithEmoji *m_description;
    QtMaterialFlatButton *m_ignore;
    QtMaterialFlatButton *m_submit;
    WaitingSpinnerWidget *m_spinner;
};
