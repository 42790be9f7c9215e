#pragma once

#include <QWidget>

class IconButtonUnreadCount;
class QHBoxLayout;
class QtMaterialIconButton;
class SearchBar;

// The top row of the side panel: the drawer button, the search bar over the conversation list
// and the padlock shown while a passcode is set. Owned by the side panel; GUI thread.
class SidePanelHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SidePanelHeader(QWidget *parent = nullptr);

    bool isSearchEmpty() const;
    // A dot on the drawer button, kept for the rest of the run.
    void showUpdateMark();

    SearchBar *searchBar() const { return m_searchBar; }
    IconButtonUnreadCount *menuButton() const { return m_menuButton; }
    QtMaterialIconButton *padlock() const { return m_padlock; }

signals:
    void menuClicked();
    void lockPressed();
    void showSearchResult(const QString &str);
    void upKeyPressed();
    void downKeyPressed();
    void enterPressed();
    void altrightPressed();
    void altLeftPressed();
    void escapePressed();

public slots:
    void clearSearchbar();
    void clearSearchbarAndFocus();
    void focusOnSearchInput();
    void lockIconState(bool state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QtMaterialIconButton *m_padlock;
    IconButtonUnreadCount *m_menuButton;
    SearchBar *m_searchBar;
};
