#pragma once

#include <QPointer>
#include <QWidget>

class AbstractPopUp;

// A layer a page puts over itself to show one popup of its own at a time: it covers and
// darkens the page, keeps the popup centred and closes on a left click beside the popup or
// on Escape while closable. A child of the page, kept hidden between popups; a popup it
// still holds when it goes survives it. GUI thread.
class DialogManager : public QWidget
{
    Q_OBJECT
public:
    // Hosts hide it right after making it and show it only through showDialog.
    explicit DialogManager(QWidget *parent);
    ~DialogManager() override;

    // Takes the popup in, shows the layer over the page and the popup centred on it.
    void showDialog(AbstractPopUp *popup);
    void setClosable(bool closable);
    // The corner radius, in pixels, of the page the layer covers: the darkening follows
    // the page's rounded corners instead of painting dark squares beside them. 0: square.
    void setCornerRadius(int radius);
    bool isClosable() const { return m_closable; }
    AbstractPopUp *popup() const { return m_popup; }

public slots:
    // Releases the popup (hidden, kept as a child), hides the layer and gives the focus
    // back to the page.
    void hideDialog();
    // Covers the page and centres the popup; hosts call it from their resize handling.
    void arrangeDialog();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<AbstractPopUp> m_popup;
    bool m_closable = true;
    int m_cornerRadius = 0;
};
