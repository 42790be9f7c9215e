#pragma once

#include "kit/FlatTextArea.h"
#include "kit/MultiState.h"

#include <QList>
#include <QPixmap>
#include <QUrl>

class QAction;
class QKeyEvent;
class QMenu;
class QMimeData;

// The editable multi-line text field: the composer's message input, and the caption and
// question fields of the dialogs. It grows with its text up to a maximum height, sends on the
// user's send key, reports pasted or dropped files and pictures instead of inserting them and
// copies emoji as characters. Owned by its parent widget; GUI thread, never talks to the core.
class CustomTextEdit : public FlatTextArea, public MultiState
{
    Q_OBJECT
public:
    // The height up to which the field grows unless its owner sets another; plain pixels.
    static constexpr int kDefaultMaxHeight = 200;
    // The key code a Persian keyboard gives its zero-width non-joiner key.
    static constexpr int kZwnjKey = 0x200C;

    explicit CustomTextEdit(QWidget *parent);

    // The whole text with emoji as characters, unchanged; empty when it holds nothing but
    // white space.
    QString getMessage() const;
    bool isMessageEmpty() const;
    // True while the field holds no character at all, i.e. while its placeholder shows.
    // Owners ask this instead of comparing the text with the placeholder.
    bool isPlaceholderShown() const;
    // Up without Shift, Control, Alt or Meta in the empty field: it asks its owner to edit
    // the last message sent (upKeyPressed) instead of moving the cursor.
    bool isEditRequest(const QKeyEvent *event) const;

    // Fits the height to the document, up to the maximum height.
    void adjustHeight();
    void setMaxHeight(int height);
    int maxHeight() const { return m_maxHeight; }
    // Replaces the content by plain text.
    void setMessageText(const QString &text);
    // Handles a key event that arrived at another widget as if typed here.
    void forwardKeyPress(QKeyEvent *event);
    // A paste or drop: local files and pictures are reported, anything else enters as plain
    // text.
    void processMimeData(const QMimeData *source);
    void send();
    void addLine();

    void setState(const QString &state) override;
    QString state() const override;

signals:
    void mouseLeft();
    void mouseEntered();
    void sendMessage();
    void heightChanged();
    void clipboardData(QList<QUrl> urls);
    void clipboardImageData(QPixmap image);
    // An edit request (isEditRequest) was pressed.
    void upKeyPressed();
    void escapePressed();

public slots:
    void ContextMenuRequested(const QPoint &pos);
    void copyText();
    void cutText();
    // The menu's Delete: removes the selection, or everything without one, as one undo step.
    void deleteText();
    void onUndoAvailable(bool isUndoAvailable);
    void onRedoAvailable(bool isRedoAvailable);
    void pasteActionClicked();
    void onCopyAvilable(bool yes);
    void onTextChanged();

protected:
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void buildContextMenu();
    QAction *addMenuAction(const char *key, const char *name, void (CustomTextEdit::*slot)());
    void handleKey(QKeyEvent *event);
    void handleReturn(Qt::KeyboardModifiers modifiers);
    void insertPlain(const QString &text);
    // Each paragraph runs in the direction of its first letter; one without letters (empty,
    // or only emoji, digits and signs) in the widget's, the interface's, so the caret and the
    // first emoji stand where the placeholder does.
    void followTextDirection();

    int m_lastHeight = 0;
    int m_maxHeight = kDefaultMaxHeight;
    QMenu *m_contextMenu = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_cutAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_selectAllAction = nullptr;
};
