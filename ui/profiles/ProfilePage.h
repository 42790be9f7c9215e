#pragma once

#include "kit/AbstractPopUp.h"

#include <QList>
#include <QPointer>

class CustomScrollArea;
class DialogManager;
class FlatTextArea;
class ProfileHeader;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QFont;
class QLayout;
class QtMaterialFlatButton;
class Thumbnail;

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
    ~ProfilePage() override;

    ProfileHeader *header() const { return m_header; }
    DialogManager *dialogManager() const { return m_dialogManager; }
    QWidget *content() const { return m_content; }
    // The full picture of the page's avatar, made on its first click; null before.
    Thumbnail *pictureViewer() const;
    CustomScrollArea *scrollArea() const { return m_scrollArea; }

    // Gives w the contents margins of the page's buttons, scaled.
    static void setScaledMargins(QWidget *w, int horizontal, int vertical);
    // A row holding w at its start, after a scaled gap of leadingGap.
    static QHBoxLayout *startRow(QWidget *w, int leadingGap = 0);
    // Gives a title over a column of the page's buttons the inset their texts have, so
    // that it starts where they do, not at the page's edge.
    static void insetLikeButtons(QWidget *title);
    // A caption with its value under it, both at the start: a text of several lines, as a
    // description, reads from its caption down.
    static QVBoxLayout *captionOver(QWidget *caption, QWidget *value);
    // A caption and a short value on one line, a space apart, at the start.
    static QHBoxLayout *captionBeside(QWidget *caption, QWidget *value);

protected:
    // Shows a nested popup over the page.
    void showDialog(AbstractPopUp *popup);
    // A flat button of the page's rows (regular font, the rows' margins), on the content
    // unless another parent is given.
    QtMaterialFlatButton *makeButton(const QString &text, int role, QWidget *parent = nullptr);
    // A label of the page's rows on the content, aligned to the language's side. Plain
    // text: names, numbers and ids come from other users and are never read as markup.
    QLabel *makeLabel(const QString &text, const char *styleClass);
    // A conversation's description on the content: read-only, as tall as its text, wrapped
    // anywhere a word is too long, starting at its caption's edge.
    FlatTextArea *makeDescription(const QFont &font);
    // Lays the content out as the sections from the top, each under a separator line, with
    // the free space left at the bottom.
    void setSections(const QList<QLayout *> &sections);
    // Shows the avatar's full picture in the full-screen viewer.
    void showPicture(const QString &thumbnailUrl, const QString &fullUrl);

    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ProfileHeader *m_header;
    CustomScrollArea *m_scrollArea;
    DialogManager *m_dialogManager;
    QWidget *m_content;
    QPointer<Thumbnail> m_pictureViewer;
};
