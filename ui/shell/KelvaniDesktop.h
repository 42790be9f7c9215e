#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>

class QLabel;
class QWidget;

// The application object: builds the interface for the run and takes the messages of
// later starts and the updater's notices. For now it shows a placeholder window; the
// main window, the core and the sign-in wizard arrive with the shell. Owned by main.
class KelvaniDesktop : public QObject
{
    Q_OBJECT
public:
    explicit KelvaniDesktop(QObject *parent = nullptr);
    ~KelvaniDesktop() override;

    QWidget *window() const;

signals:
    // The user asked to install the downloaded update.
    void updateApp();
    // A message from a later start, passed on to the main window.
    void receivedMessage(quint32 instanceId, const QByteArray &message);

public slots:
    // Passes the message on; "Raise" and links to a lookup or a channel raise the window.
    void onReceivedMessage(quint32 instanceId, const QByteArray &message);
    void updateIsAvailable(const QString &appVersion, bool forceUpdate, const QString &updateDes);
    void webSiteupdateIsAvailable();
    void aboutToQuit();

private:
    void raiseWindow();

    std::unique_ptr<QLabel> m_window;
};
