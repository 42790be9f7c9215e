#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"
#include "model/entity/Session.h"

#include <QHash>
#include <QList>
#include <QVariant>

class QLabel;
class QVBoxLayout;
class QtMaterialFlatButton;
class SessionWidget;

// The popup that lists the account's signed-in devices, the current one first, and asks
// for the end of any other; its owner asks for the list and feeds the answers in. Hiding it
// forgets the rows, so every showing lists the sessions afresh. Owned by the settings page;
// GUI thread.
class ActiveSessionsWidget : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit ActiveSessionsWidget(QWidget *parent = nullptr);

    // One row per session: a current session at the top, the others below in list order.
    void addSessions(QList<Session> sessions);
    // Takes the ended session's row away; an id without a row changes nothing.
    void removeSession(QString id);
    // The rows in the order shown.
    QList<SessionWidget *> rows() const;

signals:
    void command(Command cmd, QVariant var);

public slots:
    void closeClicked();
    void deactivateSession(QString deviceId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_title;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QtMaterialFlatButton *m_closeButton;
    QHash<QString, SessionWidget *> m_rows;
};
