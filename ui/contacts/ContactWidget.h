#pragma once

#include "kit/ElidedLabel.h"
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
// first painted, so a long list fetches the pictures of the entries in view only. Its
// children and hover are made when it first comes into view (the list tells it, its
// accessors and a first paint do too), so thousands of entries cost little until seen; the
// ripple layer on the first press.
// Owned by the contacts list; GUI thread.
class ContactWidget : public QWidget
{
    Q_OBJECT
public:
    // The hover fade.
    static constexpr int kHoverDuration = 150;
    // Unscaled.
    static constexpr int kEntryHeight = 60;

    explicit ContactWidget(QWidget *parent);

    // Shows the contact; one whose name, number and avatar address are those shown already
    // changes nothing, and the held record stays as it was.
    void setContact(const Contact &contact);
    Contact contact() const { return m_contact; }
    // Only the held record's flag: the entry looks the same.
    void setMute(bool mute) { m_contact.setMute(mute); }
    // The name case-insensitively, or else the shown number as it stands, contains text.
    bool matches(const QString &text) const;

    // Makes the children once; later calls do nothing.
    void build();
    bool isBuilt() const { return m_avatar != nullptr; }

    ElidedLabel *nameArea();
    QLabel *numberLabel();
    AvatarViewer *avatar();
    // Made on first use, over the whole entry.
    QtMaterialRippleOverlay *rippleOverlay();
    QtMaterialHoverStateMachine *hoverMachine();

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
    // Gives the avatar the held contact's picture; the first paint and later changes do.
    void showAvatar();

    // Gives the children the held contact's name and number.
    void showTexts();

    AvatarViewer *m_avatar = nullptr;
    ElidedLabel *m_nameArea = nullptr;
    QLabel *m_numberLabel = nullptr;
    Contact m_contact;
    QtMaterialRippleOverlay *m_rippleOverlay = nullptr;
    QtMaterialHoverStateMachine *m_hoverMachine = nullptr;
    bool m_painted = false;
};
