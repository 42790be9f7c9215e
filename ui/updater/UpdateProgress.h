#pragma once

#include "kit/AbstractPopUp.h"
#include "updater/UpdateDownloader.h"

class QLabel;

// The popup that shows the steps of a download and installation. Made by the main window
// without parent and kept; GUI thread.
class UpdateProgress : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit UpdateProgress(QWidget *parent = nullptr);

    QString statusText() const;
    QString percentageText() const;

public slots:
    void updateStatus(UpdateDownloader::UpdateStatus status, int downloadProgress);
    void updateStatus(UpdateDownloader::UpdateStatus status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_status;
    QLabel *m_percentage;
};
