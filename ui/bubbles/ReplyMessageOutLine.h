#pragma once

#include <QString>
#include <QWidget>

class DoubleStateElidedTextbrowser;
class DoubleStateTextBrowser;
class Message;
class QFrame;

// The quote at the top of a bubble that answers another message: a coloured bar, the quoted
// sender's name and a one-line summary of the quoted message. A left click asks the chat to
// jump to the quoted message, loaded or not. Both texts are plain text. Owned by its bubble;
// GUI thread.
class ReplyMessageOutLine : public QWidget
{
    Q_OBJECT
public:
    explicit ReplyMessageOutLine(QWidget *parent = nullptr);

    // Keeps the quoted id and shows the message's summary; an empty message (only its id
    // known) shows a neutral line in its place.
    void setMessage(const Message &quoted);
    void setSenderName(const QString &name);
    // The looks of a quote inside the user's own bubble and inside a received one.
    void setOwnStyle();
    void setOtherStyle();

    QString quotedId() const { return m_quotedId; }
    QString senderName() const;
    QString summary() const;
    QFrame *bar() const { return m_bar; }
    DoubleStateTextBrowser *senderLine() const { return m_senderName; }
    DoubleStateElidedTextbrowser *summaryLine() const { return m_summary; }

signals:
    void clicked(QString msgID);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setLook(const QString &barName, bool own);

    DoubleStateTextBrowser *m_senderName;
    DoubleStateElidedTextbrowser *m_summary;
    QFrame *m_bar;
    QString m_quotedId;
};
