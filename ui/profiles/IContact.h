#pragma once

#include "kit/MultiStateWidget.h"
#include "model/entity/Contact.h"

class AvatarViewer;
class QLabel;

// One selectable row of the contact picker: avatar, name and last seen. A click toggles
// its choice (shown as a check mark on the avatar); the avatar is fetched only once the row
// is first painted, so a long list asks for the pictures of the rows in view only. Owned by
// the picker; GUI thread.
class IContact : public MultiStateWidget
{
    Q_OBJECT
public:
    explicit IContact(QWidget *parent);

    void setContact(const Contact &contact);
    void toggle();
    // Clears the choice without a signal.
    void clearSelection();

    QString id() const { return m_id; }
    QString name() const;
    QString avatarUrl() const { return m_avatarUrl; }
    bool isSelected() const { return m_selected; }
    // Whether the avatar was asked for yet.
    bool avatarRequested() const { return m_avatarRequested; }
    QLabel *lastSeenLabel() const { return m_lastSeen; }

signals:
    void select(QString id);
    void unSelect(QString id);
    void mouseHover(IContact *icontact);

public slots:
    void avatarClick();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AvatarViewer *m_avatar;
    QLabel *m_name;
    QLabel *m_lastSeen;
    QString m_id;
    QString m_avatarUrl;
    bool m_selected = false;
    bool m_avatarRequested = false;
};
