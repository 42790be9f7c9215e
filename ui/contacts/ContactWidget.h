#pragma once

#include "kit/FlatTextArea.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "media/AvatarViewer.h"
#include "model/entity/Contact.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

class QtMaterialHoverStateMachine;

// One entry of the contacts list: the contact's avatar, name and number, tinted while the
// pointer is over it and rippling on a press; a left click inside it reports its contact.
// Names and numbers are shown as plain text. The avatar is asked for only when the entry is
// first painted, so a long list fetches the pictures of the entries in view only. Owned by
// the contacts list; GUI thread.
class ContactWidget : public QWidget
{
    Q_OBJECT
public:
    // The press ripple's timing and look, and the hover fade.
    static constexpr int kRippleRadiusDuration = 300;
    static constexpr int kRippleOpacityDuration = 450;
    static constexpr double kRippleStartOpacity = 0.2;
    static constexpr int kHoverDuration = 150;

    explicit ContactWidget(QWidget *parent);

    // Shows the contact; one whose name, number and avatar address are those shown already
    // changes nothing, and the held record stays as it was.
    void setContact(const Contact &contact);
    Contact contact() const { return m_contact; }
    // Only the held record's flag: the entry looks the same.
    void setMute(bool mute) { m_contact.setMute(mute); }
    // The name case-insensitively, or else the shown number as it stands, contains text.
    bool matches(const QString &text) const;

    FlatTextArea *nameArea() { return &m_nameArea; }
    QLabel *numberLabel() { return &m_numberLabel; }
    AvatarViewer *avatar() { return &m_avatar; }
    QtMaterialRippleOverlay *rippleOverlay() { return &m_rippleOverlay; }
    QtMaterialHoverStateMachine *hoverMachine() const { return m_hoverMachine; }

signals:
    void contactClicked(Contact c);

public slots:
    void select();
    void deselect();
    void downloadError();
    void avatarDownloadFinished(QImage avThImage);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setSelected(bool selected);
    // Gives the avatar the held contact's picture; the first paint and later changes do.
    void showAvatar();

    AvatarViewer m_avatar;
    FlatTextArea m_nameArea;
    QLabel m_numberLabel;
    Contact m_contact;
    QtMaterialRippleOverlay m_rippleOverlay;
    QtMaterialHoverStateMachine *m_hoverMachine;
    bool m_painted = false;
};
