#pragma once

#include "files/StaticFile.h"

#include <QImage>
#include <QLabel>
#include <QString>

// A package's button in the picker's row of packages: the package thumbnail; a left click
// reports the package id. Owned by the row; GUI thread.
class StickerGroupButton : public QLabel
{
    Q_OBJECT
public:
    explicit StickerGroupButton(QWidget *parent);

    void setPackageId(const QString &packageId);
    QString packageId() const { return m_packageId; }
    // Reads the thumbnail from the installed package; a missing file leaves the button bare.
    void setThumbnail(const QString &path);

signals:
    void clicked(QString id);

public slots:
    void imageReady(QImage image);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_packageId;
    StaticFile m_file;
};
