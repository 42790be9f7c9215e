#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Animates trailing dots behind a text (the typing indicator): every 300 ms the text with
// 0, 1, 2 or 3 dots, in turn. Owned by its parent; GUI thread.
class AddDotsToText : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 300;
    static constexpr int kPeriod = 4;

    explicit AddDotsToText(QObject *parent);

    // Shown from the next tick on.
    void setText(const QString &text);
    // A running animation keeps its phase.
    void start();
    // The dot count stays, so the next start continues the cycle.
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

signals:
    void changeString(const QString &str);

public slots:
    void timeForChangeStr();

private:
    QString m_text;
    QTimer m_timer;
    int m_dotCount = 0;
};
