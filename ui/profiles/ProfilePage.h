#pragma once

#include "shell/AbstractPopUp.h"

class CustomScrollArea;
class DialogManager;
class ProfileHeader;
class QFont;
class QLabel;

// The frame every profile page shares: a header whose close button (or a left click on it)
// hides the page, a scroll area with the page's content under it, and a dialog layer of the
// page's own for its nested popups, so warnings and editors open over the page instead of
// replacing it. Hides on Escape. Subclasses build their rows on content() and set its
// layout. Owned by whoever shows the page; GUI thread.
class ProfilePage : public AbstractPopUp
{
    Q_OBJECT
public:
    ProfilePage(const QSize &initialSize, QWidget *parent);

    ProfileHeader *header() const { return m_header; }
    DialogManager *dialogManager() const { return m_dialogManager; }
    QWidget *content() const { return m_content; }
    CustomScrollArea *scrollArea() const { return m_scrollArea; }

protected:
    // Shows a nested popup over the page.
    void showDialog(AbstractPopUp *popup);
    // A label on the content in the style class's colour, aligned by the language. Its
    // text is plain: names, numbers and descriptions come from other users.
    QLabel *plainLabel(const QString &text, const char *styleClass, const QFont &font);

    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ProfileHeader *m_header;
    CustomScrollArea *m_scrollArea;
    DialogManager *m_dialogManager;
    QWidget *m_content;
};
