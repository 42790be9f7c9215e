#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QtMaterialIconButton;

// One signed-in device of the account in the active-sessions popup: platform, model, last
// address and last time online (or "Current Session"), with a button that asks for the
// session's end, offered once and never on the current session. The server's texts show as
// plain text. Owned by the popup; GUI thread.
class SessionWidget : public QWidget
{
    Q_OBJECT
public:
    SessionWidget(QString platform, QString model, QString lastIP, QDateTime lastOnlineTime, bool isCurrent,
                  QString id, QWidget *parent = nullptr);

    QString id() const { return m_id; }
    bool isCurrent() const { return m_isCurrent; }
    QtMaterialIconButton *endButton() const { return m_endButton; }
    // The four lines as shown: platform, model, address, time.
    QStringList texts() const;

signals:
    void deactivate(QString deviceId);

public slots:
    // Asks for the end once: the button goes away.
    void deactivateClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_platformLabel;
    QLabel *m_modelLabel;
    QLabel *m_addressLabel;
    QLabel *m_timeLabel;
    QtMaterialIconButton *m_endButton;
    QString m_platform;
    QString m_model;
    QString m_lastIP;
    QDateTime m_lastOnlineTime;
    bool m_isCurrent;
    QString m_id;
};
