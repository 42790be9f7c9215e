#pragma once

#include "model/command/Command.h"
#include "model/sticker/StickerGroup.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

class CustomScrollArea;
class QLabel;
class QVBoxLayout;
class QtMaterialFlatButton;
class StickerGroupPanel;
class StickerGroupSelectorWidget;

// The sticker tab of the picker: one grid per installed package in a scrolling list, the row
// of package buttons under it, or, with no package, a note and the way to the sticker market.
// It asks for the installed packages once, the first time it is shown; the answers and later
// changes come in through setStickersList, addPackage and removePackage. Built once inside the
// picker; GUI thread.
class StickersWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StickersWidget(QWidget *parent);

    // Asks for the installed packages on the first call; then settles what shows, and shows.
    void showUp();
    // Adds the packages not shown yet, in the list's order; none is removed.
    void setStickersList(const QList<StickerGroup> &list);
    void addPackage(const StickerGroup &group);
    void removePackage(const QString &packageId);
    // The list and the package row while there is a package, else the note and the market
    // button.
    void updateVisibility();
    // The picker's room for the tab, whatever the packages: the list scrolls inside it.
    QSize sizeHint() const override;
    // Makes the tab this many pixels lower than its own height (0: its own height): the list
    // gives up the pixels, the package row keeps its height.
    void shortenBy(int pixels);

    StickerGroupPanel *panel(const QString &packageId) const { return m_panels.value(packageId); }
    QList<QString> packageIds() const { return m_panels.keys(); }
    CustomScrollArea *scrollArea() const { return m_scrollArea; }
    StickerGroupSelectorWidget *selector() const { return m_selector; }
    QLabel *noStickersLabel() const { return m_noStickersLabel; }
    QtMaterialFlatButton *marketButton() const { return m_marketButton; }

signals:
    void requestInstalledStickersList();
    void sendSticker(QString packageId, QString itemNumber, QString version);
    void removeStickerPackage(QString packageId);
    void command(Command command, QVariant request);
    // The market button was pressed: the window opens the sticker market.
    void stickerMarketRequested();

public slots:
    // Scrolls the list so that the package's title row is at the top (or to the end for a
    // package of the last screenful).
    void packageButtonClicked(const QString &id);
    void showStickerMarket();

private:
    CustomScrollArea *m_scrollArea;
    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    StickerGroupSelectorWidget *m_selector;
    QVBoxLayout *m_mainLayout;
    bool m_firstTimeShowingUp = true;
    int m_shortenedBy = 0;
    QMap<QString, StickerGroupPanel *> m_panels;
    QLabel *m_noStickersLabel;
    QtMaterialFlatButton *m_marketButton;
};
