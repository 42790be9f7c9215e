#pragma once

#include "model/command/Command.h"
#include "model/landing/CategoryData.h"
#include "model/landing/LandingData.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <optional>

class CategoryPageWidget;
class ChannelSuggestionBoard;
class ChannelSuggestionWidget;
class CustomScrollArea;
class LandingRowItemBase;
class LandingRows;
class QHBoxLayout;
class QVBoxLayout;
class QtMaterialFlatButton;
class SlidingStackedWidget;
class WaitingSpinnerWidget;

// The channel market page of the side panel: the landing page the core last answered, built
// row by row (sliders, suggestion boards, banner pairs, wide banners, item bars), and the
// category page that slides in when a category opens. It asks the core only through its
// `command` signal and is handed the landing answers. Built once by the side panel; GUI
// thread.
class MarketWidget : public QWidget
{
    Q_OBJECT

public:
    enum Page { LandingPage = 0, CategoryPage = 1 };
    static const QString kDefaultLandingId;
    static constexpr int kCategoryTilesDelayMs = 350;
    static constexpr int kSlideMs = 300;
    // The longest slide interval taken from the server, in seconds.
    static constexpr int kMaxSliderIntervalS = 24 * 60 * 60;

    explicit MarketWidget(QWidget *parent = nullptr);

    void requestDefaultLanding();
    // Covers the page with the loading sign and asks the core for the landing.
    void requestLanding(QString landingId);
    // Adds the rows of `data` after the landing page's rows (an empty page after clearLanding).
    void createLanding(LandingData data);
    // Shows `data` in the rows built for the same landing, each matched with the shown row of
    // its kind and id: a row read again unchanged keeps its widget as it is (pictures, slide,
    // scroll place), a board keeps its tiles and only the texts, pictures and actions that
    // changed are set; other rows are built anew and the shown ones left over deleted.
    void refreshLanding(const LandingData &data);
    // Removes every row with its trailing room; the default-landing button stays.
    void clearLanding();
    void showCategory(CategoryData category);
    void hideLoadingSign();
    void setDefaultLandingButtonHidden(bool hidden);

    SlidingStackedWidget *pageStack() const { return m_pageStack; }
    QVBoxLayout *rowLayout() const { return m_rowLayout; }
    CategoryPageWidget *categoryPage() const { return m_categoryPage; }
    QtMaterialFlatButton *defaultLandingButton() const { return m_defaultLandingButton; }
    WaitingSpinnerWidget *loadingSign() const { return m_loadingSign; }
    // The row widgets of the landing page, top to bottom.
    QList<QWidget *> rowWidgets() const;
    // Rows take the page's width, so they never hold the side panel at a width it left.
    QSize minimumSizeHint() const override;

signals:
    void command(Command command, QVariant request);
    void command(Command command);

public slots:
    // Takes the landing, category and unchanged-landing answers; ignores every other.
    void processResponse(Command command, QVariant response);
    void processResponse(Command command);
    // Back from the category page.
    void showMainMarketPage();
    void showDefaultLanding();
    void resolveLoadingSignPos();
    void updateLoadingSignColor();
    void showLoadingSign();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void addItemsToCategory();

private:
    // A landing row in the row layout, and its widget (none for a row that builds nothing).
    struct ShownRow {
        LandingRows row;
        QWidget *widget = nullptr;
    };

    void fitRowsToWidth();
    // The row's widget, then the room after it.
    void placeRow(const LandingRows &row, QWidget *widget);
    // The widget of a row, or none for a row that shows nothing.
    QWidget *buildRow(const LandingRows &row);
    // The shown row's widget made to show `row`, or none when it cannot be.
    QWidget *reuseRow(const ShownRow &shown, const LandingRows &row);
    QWidget *makeSlider(const LandingRows &row);
    QWidget *makeBoard(const LandingRows &row);
    QWidget *makeSlideShow(const LandingRows &row);
    QWidget *makeBanner(const LandingRows &row);
    QWidget *makeItemBar(const LandingRows &row);
    // The board's title, see-all and tiles set from `row`, reusing its tiles in order.
    static void fillBoard(ChannelSuggestionBoard *board, const LandingRows &row);
    static ChannelSuggestionWidget *makeTile(const LandingRowItemBase &item, const QString &subtitle);
    static void setUpTile(ChannelSuggestionWidget *tile, const LandingRowItemBase &item, const QString &subtitle);

    SlidingStackedWidget *m_pageStack;
    QVBoxLayout *m_mainLayout;
    QVBoxLayout *m_rowLayout;
    CustomScrollArea *m_landingScrollArea;
    QWidget *m_content;
    CategoryPageWidget *m_categoryPage;
    QtMaterialFlatButton *m_defaultLandingButton;
    QHBoxLayout *m_buttonRow;
    WaitingSpinnerWidget *m_loadingSign;
    QList<LandingRowCategoryItem> m_categoryItems;
    // One pending fill of the category page: a newer category answer restarts it.
    QTimer m_categoryTimer;
    // Whether a landing row was ever built: going back from a category needs a landing.
    bool m_rowsBuilt = false;
    // The rows in the row layout, top to bottom, and the landing they show.
    QList<ShownRow> m_shownRows;
    std::optional<int> m_shownLandingId;
};
