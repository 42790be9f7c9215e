#pragma once

#include <QPointer>
#include <QWidget>

class QLayout;
class SPopupBase;
class SPopupMainFrame;

// A side-sheet popup over the whole main window: a shade (`SPopupBase`) and a framed,
// titled, scrolling sheet (`SPopupMainFrame`). It covers the window registered through
// `setMainWindow` (no window registers, since no screen uses it) and becomes its child when
// opened. No screen creates one. GUI thread.
class SPopup : public QWidget
{
    Q_OBJECT

public:
    explicit SPopup(QWidget *parent = nullptr);

    // The window every popup covers.
    static void setMainWindow(QWidget *window);
    static QWidget *mainWindow();

    void addWidget(QWidget *widget);
    void addLayout(QLayout *layout);
    void setTitle(const QString &title);
    // Covers the main window, fades the shade in and opens the frame; false, nothing shown,
    // while no main window is registered.
    bool open();

    SPopupBase *shade() const { return m_shade; }
    SPopupMainFrame *frame() const { return m_frame; }

public slots:
    void startShow();
    void startClose();
    void showEnd();
    void adjustSizeToMainWindow();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static QPointer<QWidget> &window();

    SPopupBase *m_shade = nullptr;
    SPopupMainFrame *m_frame = nullptr;
};
