#pragma once

#include <QHBoxLayout>
#include <QWidget>

class QtMaterialIconButton;

// The bottom row of the side panel: one button per tab (conversations, market, settings),
// the current one bold in the primary colour. Owned by the side panel; GUI thread.
class SidePanelFooter : public QWidget
{
    Q_OBJECT

public:
    enum Tab { ChatTab = 0, MarketTab = 1, SettingTab = 2 };

    explicit SidePanelFooter(QWidget *parent = nullptr);

    // Stores the tab and shows its icons; a value outside the three tabs changes no icon.
    void setCurrentTab(int tab);
    int currentTab() const { return m_currentTab; }

    QtMaterialIconButton *button(int tab) const;

signals:
    void showChatTab();
    void showMarketTab();
    void showSettingTab();

public slots:
    void chatTabSelected();
    void marketTabSelected();
    void settingTabSelected();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout m_layout;
    QtMaterialIconButton *m_chatsButton;
    QtMaterialIconButton *m_marketButton;
    QtMaterialIconButton *m_settingsButton;
    int m_currentTab = ChatTab;
};
