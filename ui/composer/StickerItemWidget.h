#pragma once

#include "files/StaticFile.h"
#include "model/sticker/StickerItem.h"

#include <QImage>
#include <QLabel>
#include <QString>

// One sticker of a package grid in the picker: its small picture, read from the installed
// package, sized by the cells it spans; a left click reports its number. Owned by its
// package grid; GUI thread.
class StickerItemWidget : public QLabel
{
    Q_OBJECT
public:
    // The side of one sheet cell, before scaling.
    static constexpr int kCellUnit = 64;

    StickerItemWidget(const QString &packageId, const StickerItem &item);

    QString packageId() const { return m_packageId; }
    StickerItem item() const { return m_item; }

signals:
    void clicked(QString itemNumber);

public slots:
    void imageReady(QImage image);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_packageId;
    StickerItem m_item;
    StaticFile m_file;
};
