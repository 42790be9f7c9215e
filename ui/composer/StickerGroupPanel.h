#pragma once

#include "model/sticker/StickerGroup.h"

#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class QtMaterialIconButton;

// One installed package in the picker's sticker list: its title, its remove button and its
// stickers laid out as on the package sheet. Owned by the sticker panel; GUI thread.
class StickerGroupPanel : public QWidget
{
    Q_OBJECT
public:
    explicit StickerGroupPanel(QWidget *parent);

    // Takes the package (its version always "1", as the stickers are sent) and builds its grid.
    void setStickerGroup(const StickerGroup &group);
    StickerGroup stickerGroup() const { return m_group; }
    QLabel *title() const { return m_title; }

signals:
    void sendSticker(QString packageId, QString itemNumber, QString version);
    void removeStickerPackage(QString packageId);

public slots:
    void stickerItemClicked(const QString &number);
    void removeClicked();

private:
    StickerGroup m_group;
    QLabel *m_title;
    QtMaterialIconButton *m_deleteButton;
    QGridLayout *m_grid;
};
