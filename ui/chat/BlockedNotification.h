#pragma once

#include "kit/PopUpWarning.h"
#include "kit/material/QtMaterialFlatButton.h"

#include <QFrame>
#include <QLabel>
#include <QString>

// The bar over the composer of a one-to-one chat whose partner the user blocked: "User is
// blocked" and an Unblock button that asks first. It only reports the yes; the chat window
// sends the unblock and hides the bar when the core confirms. Owned by its chat window; GUI
// thread.
class BlockedNotification : public QFrame
{
    Q_OBJECT
public:
    explicit BlockedNotification(QWidget *parent = nullptr);

    // The conversation whose question this bar answers to.
    void setConversationId(const QString &conversationId);
    // The tag the shared warning popup hands back with this bar's question.
    QString applicator() const;
    QtMaterialFlatButton *unblockButton() { return &m_unblockButton; }
    QString text() const { return m_label.text(); }

signals:
    void unblockUser();

public slots:
    void unblockClicked();
    void unblockPopUpResponse(PopUpWarning::response response, const QString &applicator);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_conversationId;
    QLabel m_label;
    QtMaterialFlatButton m_unblockButton;
};
