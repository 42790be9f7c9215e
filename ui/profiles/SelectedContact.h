#pragma once

#include <QFontMetrics>
#include <QWidget>

class AvatarViewer;
class IContact;
class QLabel;

// A chip of the contact picker: a small avatar and the (elided) name of one chosen contact
// on a dark rounded pill; a click on it un-chooses the contact. Lives exactly while its
// contact is chosen; owned by the picker's chip box. GUI thread.
class SelectedContact : public QWidget
{
    Q_OBJECT
public:
    explicit SelectedContact(QWidget *parent);

    void setContact(IContact *row);
    QString id() const { return m_id; }
    QString name() const;
    // A name at least this wide (scaled) shows as its first characters and dots.
    static constexpr int kElideWidth = 75;

signals:
    void onClick(QString id);

public slots:
    void avatarClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AvatarViewer *m_avatar;
    QLabel *m_name;
    QFontMetrics m_metrics;
    QString m_id;
};
