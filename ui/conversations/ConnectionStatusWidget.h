#pragma once

#include "model/entity/ConnectionState.h"

#include <QWidget>

class QLabel;

// The strip that tells the user the chat-server connection's state while it is not
// connected: one centred line on the theme's connection colour. The side panel owns one
// and slides it in and out; GUI thread.
class ConnectionStatusWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectionStatusWidget(QWidget *parent = nullptr);

    // The loading text, as before any state arrives.
    void setLoading();
    // Hides and empties the line.
    void clearStatus();
    QString statusText() const;

public slots:
    // The state's text; a value outside the four states leaves the line as it is.
    void xmppStateChanged(ConnectionState state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
};
