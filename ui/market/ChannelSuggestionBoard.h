#pragma once

#include <QString>
#include <QWidget>

class CustomScrollArea;
class MarketRowArrows;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QtMaterialFlatButton;

// A market board of suggested channels: a title with an optional see-all button over one
// horizontally scrolled row of channel tiles, with scroll arrows while the pointer is over a
// row that does not fit. Built by the market page for a landing row; GUI thread.
class ChannelSuggestionBoard : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelSuggestionBoard(QWidget *parent = nullptr);

    // Plain text, as the server sent it.
    void setTitle(QString text);
    // Shows the see-all button, which runs this action.
    void setSeeAllAction(QString action, QString actionData);
    // Hides the see-all button and forgets its action.
    void clearSeeAllAction();
    void addChannel(QWidget *tile);
    // The tile at `index` of the row, or none.
    QWidget *tileAt(int index) const;
    // Removes the tiles after the first `count` and deletes them later.
    void keepTiles(int count);
    // The tile row's height under the title.
    void fixHeight();

    QLabel *titleLabel() const { return m_title; }
    QtMaterialFlatButton *seeAllButton() const { return m_seeAllButton; }
    CustomScrollArea *view() const { return m_view; }
    MarketRowArrows *arrows() const { return m_arrows; }
    int tileCount() const;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void seeAllPressed();

private:
    CustomScrollArea *m_view;
    QWidget *m_strip;
    QVBoxLayout *m_mainLayout;
    QHBoxLayout *m_tileRow;
    QHBoxLayout *m_header;
    QtMaterialFlatButton *m_seeAllButton;
    QString m_seeAllAction;
    QString m_seeAllActionData;
    QLabel *m_title;
    MarketRowArrows *m_arrows;
};
