#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"
#include "model/entity/ChannelInfo.h"
#include "profiles/AvatarChoice.h"

#include <QPixmap>
#include <QTimer>
#include <QVariant>

class CustomLineEdit;
class IconButton;
class LineEditWithEmoji;
class QLabel;
class QtMaterialCheckBox;
class QtMaterialFlatButton;

// The popup in which a channel's owner or admin changes its name, description, link,
// reply-allowed option and avatar. The channel's admin profile page owns one, fills it
// before every showing (setChannelData, setChannelAvatar) and relays its `command`.
// "_Submit" sends CMD_ChannelEdit with only a changed record; with a new picture it closes
// at once and sends, when the upload ends, the record as it was at the submit with the
// picture's addresses, so uploads of several submits (of other channels too) may overlap.
// The channel manager's answer updates the profile, not this popup. GUI thread.
class EditChannel : public AbstractPopUp
{
    Q_OBJECT
public:
    static constexpr int kLinkCheckDelayMs = 2000;

    explicit EditChannel(QWidget *parent = nullptr);

    // The record to edit; replaces every field and forgets a picture chosen earlier.
    void setChannelData(const ChannelInfo &channel);
    ChannelInfo channelData() const { return m_channel; }

    // The parts the tests drive.
    LineEditWithEmoji *nameField() const { return m_name; }
    LineEditWithEmoji *descriptionField() const { return m_description; }
    CustomLineEdit *linkField() const { return m_link; }
    QLabel *errorLabel() const { return m_error; }
    QtMaterialCheckBox *replyAllowedBox() const { return m_replyAllowed; }
    IconButton *cameraButton() const { return m_camera; }
    QtMaterialFlatButton *submitButton() const { return m_submit; }
    QtMaterialFlatButton *ignoreButton() const { return m_ignore; }
    const QTimer *linkTimer() const { return &m_linkTimer; }

signals:
    void command(Command cm, QVariant var);
    void editChannelHid();

public slots:
    void selectImage();
    // Null: the camera icon; otherwise the channel's picture with the camera on hover.
    void setChannelAvatar(QPixmap pix);
    void iDTextChanged(QString text);
    void toLowerCase(QString text);
    void checkIDAvailability();
    void submitPressed();
    void CancelClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setSubmitEnabled(bool enabled);
    // The stored record with the four editable fields as the form holds them now.
    ChannelInfo editedRecord() const;
    void closeAndTell();

    int m_iconSize;
    ChannelInfo m_channel;
    AvatarChoice m_avatar;
    QTimer m_linkTimer;
    QLabel *m_title;
    LineEditWithEmoji *m_name;
    IconButton *m_camera;
    LineEditWithEmoji *m_description;
    CustomLineEdit *m_link;
    QLabel *m_error;
    QtMaterialCheckBox *m_replyAllowed;
    QtMaterialFlatButton *m_ignore;
    QtMaterialFlatButton *m_submit;
};
