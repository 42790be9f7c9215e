#pragma once

#include "model/file/UploadRequest.h"

#include <QWidget>

// The base of the message widgets that can stand for a file being sent: keeps the upload
// request the widget represents, so the bubble and its file body can hand it on and start,
// cancel or retry the upload with it. Draws nothing; owned by its parent; GUI thread.
class UploaderWidget : public QWidget
{
    Q_OBJECT

public:
    explicit UploaderWidget(QWidget *parent = nullptr);
    ~UploaderWidget() override;

    // A copy: the widget's request never follows later changes of the upload.
    UploadRequest uploadRequest() const { return m_uploadRequest; }
    void setUploadRequest(const UploadRequest &request) { m_uploadRequest = request; }

private:
    UploadRequest m_uploadRequest;
};
