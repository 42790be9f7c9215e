#pragma once

#include "kit/CustomScrollArea.h"
#include "model/sticker/StickerPackage.h"

#include <QList>

class StickerMarketStickerPackageItem;

// One list of the sticker market, newest or most downloaded packages, filled a page at a
// time as the user scrolls to its bottom. It keeps one page request in flight at a time and
// ends at the first page shorter than a full one. Rows are placed one under the other as
// they come, so a page costs the same at the end of a long list as at its start. Owned by
// the market; GUI thread.
class StickerMarketPackageList : public CustomScrollArea
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;
    static constexpr int kBaseWidth = 400;
    // The market's 600 less its title bar (50), the carousel (133), the switch (40) and 5.
    static constexpr int kBaseHeight = 372;

    explicit StickerMarketPackageList(QWidget *parent = nullptr);

    // A row per package, in order, at the end of the list.
    void addPackages(const QList<StickerPackage> &packages);
    int rowCount() const { return m_rows.size(); }
    QList<StickerMarketStickerPackageItem *> rows() const { return m_rows; }

    // True when the list may ask for its next page now, which it then counts as in flight:
    // false while a page is awaited or after the last page.
    bool startPageRequest();
    // Appends the awaited page; a page nobody waits for appends nothing (false). A page
    // shorter than kPageSize is the last one.
    bool takePage(const QList<StickerPackage> &packages);
    // The awaited page will not come (the market closed): the next arrival at the bottom
    // asks again.
    void forgetPageRequest() { m_waitingForPage = false; }
    bool isWaitingForPage() const { return m_waitingForPage; }
    bool hasEnded() const { return m_ended; }

signals:
    void scrolledToBottom();
    void packageClicked(QString id);

public slots:
    void verticalScrollBarValueChanged(int value);

private:
    QWidget *m_column;
    QList<StickerMarketStickerPackageItem *> m_rows;
    bool m_waitingForPage = false;
    bool m_ended = false;
};
