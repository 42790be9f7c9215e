/*
 * Turns keys, pasted or dropped data and menu actions into plain text edits, or into signals that
 * leave the decision to the owner. Keys pass through handleKey and clipboard data through
 * processMimeData before they reach the document. Changes of the document come back through the
 * signals connected in the constructor, which enable menu actions, refit the height and set the
 * direction of each paragraph. Those slots use the menu's actions, so the menu has to be built
 * before the text first changes.
 */
#include "composer/CustomTextEdit.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IdDigitsHighlighter.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>

namespace {

const QString kNormalState = QStringLiteral("Normal");
// Up held with any of these selects or jumps in the text instead of asking for an edit.
constexpr Qt::KeyboardModifiers kEditKeyBlockers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

enum class ReturnAction { Send, NewLine, Nothing };

// What Return does with these modifiers under the user's send key: the other key of the pair
// and Shift or Meta break the line; any other combination is ignored, so a shortcut of the
// desktop never sends by accident.
ReturnAction returnAction(Qt::KeyboardModifiers modifiers, int sendKey)
{
    // The comparisons are exact. Under SendOnEnter, Return sends and Ctrl+Return breaks the line;
    // under any other setting the two swap. Ctrl+Shift+Return equals none of the cases and ends as
    // Nothing.
    if (modifiers == Qt::NoModifier)
        return sendKey == MainSettings::SendOnEnter ? ReturnAction::Send : ReturnAction::NewLine;
    if (modifiers == Qt::ControlModifier)
        return sendKey != MainSettings::SendOnEnter ? ReturnAction::Send : ReturnAction::NewLine;
    if (modifiers == Qt::ShiftModifier || modifiers == Qt::MetaModifier)
        return ReturnAction::NewLine;
    return ReturnAction::Nothing;
}

// The direction the first letter of the text gives, or Auto when it has none.
Qt::LayoutDirection letterDirection(const QString &text)
{
    // Digits, spaces and signs do not decide: "12 abc" is left to right because of its a.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        // Unicode gives Arabic letters a class apart from other right-to-left letters such as
        // Hebrew, so both are needed.
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LayoutDirectionAuto;
}

} // namespace

CustomTextEdit::CustomTextEdit(QWidget *parent)
    : FlatTextArea(parent, false)
{
    // With this policy Qt emits customContextMenuRequested instead of opening the standard menu of
    // a text edit.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setUndoRedoEnabled(true);
    connect(this, &QWidget::customContextMenuRequested, this, &CustomTextEdit::ContextMenuRequested);
    connect(this, &QTextEdit::redoAvailable, this, &CustomTextEdit::onRedoAvailable);
    connect(this, &QTextEdit::copyAvailable, this, &CustomTextEdit::onCopyAvilable);
    connect(this, &QTextEdit::textChanged, this, &CustomTextEdit::onTextChanged);
    connect(this, &QTextEdit::undoAvailable, this, &CustomTextEdit::onUndoAvailable);
    connect(document(), &QTextDocument::contentsChanged, this, &CustomTextEdit::followTextDirection);
    buildContextMenu();
    setFocusPolicy(Qt::StrongFocus);
    // No change of the contents has been signalled yet, so the empty field gets its direction by
    // this call.
    followTextDirection();
    // An id typed into a Persian text keeps its digits as written, as it reads once sent.
    new IdDigitsHighlighter(document());
}

QString CustomTextEdit::getMessage() const
{
    const QString text = getText(0, -1);
    // all_of is true for an empty range, so an empty text takes the same path as blanks. " hi "
    // keeps its outer spaces.
    const bool onlySpace = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
    return onlySpace ? QString() : text;
}

bool CustomTextEdit::isMessageEmpty() const
{
    // A field with only spaces counts as empty here, while isPlaceholderShown is false for it.
    return getMessage().trimmed().isEmpty();
}

bool CustomTextEdit::isPlaceholderShown() const
{
    return document()->isEmpty();
}

bool CustomTextEdit::isEditRequest(const QKeyEvent *event) const
{
    // Only the four blockers are masked, so an arrow key that the platform reports with
    // KeypadModifier still counts.
    return event->key() == Qt::Key_Up && !(event->modifiers() & kEditKeyBlockers) && isPlaceholderShown();
}

void CustomTextEdit::adjustHeight()
{
    const qreal documentHeight = document()->size().height();
    // With a maximum of 200, a document 57.6 high gives 58 and one 340 high gives 200; beyond that
    // the text scrolls.
    const int height = documentHeight < m_maxHeight ? int(std::lround(documentHeight)) : m_maxHeight;
    setFixedHeight(height);
    // m_lastHeight is 0 until the first fit, so that one is reported even if the owner sees no
    // difference.
    const bool changed = m_lastHeight == 0 || height != m_lastHeight;
    // Stored before the signal, so a slot that calls adjustHeight again compares with the new
    // height.
    m_lastHeight = height;
    if (changed)
        emit heightChanged();
}

void CustomTextEdit::setMaxHeight(int height)
{
    // Takes effect at the next adjustHeight; the field is not refitted here.
    m_maxHeight = height;
}

void CustomTextEdit::setMessageText(const QString &text)
{
    setPlainContent(text);
    adjustHeight();
}

void CustomTextEdit::forwardKeyPress(QKeyEvent *event)
{
    // A direct call, so the special keys of handleKey apply and this field does not need the
    // focus.
    keyPressEvent(event);
}

void CustomTextEdit::processMimeData(const QMimeData *source)
{
    if (!source)
        return;
    if (source->hasUrls()) {
        const QList<QUrl> urls = source->urls();
        // One local file is enough to report the whole list, web links included. A list of web
        // links alone goes on to the checks below and can enter as text.
        if (std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); })) {
            emit clipboardData(urls);
            return;
        }
    }
    // Tested before the text, so a source that offers both is reported as a picture and its text
    // is not inserted.
    if (source->hasImage()) {
        const QVariant data = source->imageData();
        QPixmap picture = data.value<QPixmap>();
        if (picture.isNull())
            picture = QPixmap::fromImage(data.value<QImage>());
        emit clipboardImageData(picture);
        return;
    }
    // Formatting never enters; a source that only carries markup gives its text.
    if (source->hasText())
        insertPlain(source->text());
    else if (source->hasHtml())
        insertPlain(QTextDocumentFragment::fromHtml(source->html()).toPlainText());
}

void CustomTextEdit::send()
{
    // The text stays in the field, and an empty field is reported too; checking and clearing are
    // left to the receiver.
    emit sendMessage();
}

void CustomTextEdit::addLine()
{
    // The line break starts a new paragraph, which followTextDirection then treats on its own.
    insertPlainText(QStringLiteral("\n"));
    // Moves nothing, but makes Qt scroll the caret into view when the field is already at its
    // maximum height.
    moveCursor(QTextCursor::NoMove);
}

void CustomTextEdit::setState(const QString &state)
{
    applyState(this, state);
}

QString CustomTextEdit::state() const
{
    return readState(this);
}

void CustomTextEdit::ContextMenuRequested(const QPoint &pos)
{
    // The other actions follow signals of the text; the clipboard can change in another program,
    // so Paste is decided at each opening.
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    m_pasteAction->setEnabled(clipboard
                              && (clipboard->hasUrls() || clipboard->hasImage() || clipboard->hasHtml()
                                  || clipboard->hasText()));
    m_contextMenu->exec(mapToGlobal(pos));
}

void CustomTextEdit::copyText()
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    QApplication::clipboard()->setText(getText(cursor.selectionStart(), cursor.selectionEnd()),
                                       QClipboard::Clipboard);
}

void CustomTextEdit::cutText()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    // Must come before the removal, since copyText reads the selection from the widget.
    copyText();
    cursor.removeSelectedText();
    // textCursor() returned a copy, so the widget has to be given the cursor back.
    setTextCursor(cursor);
}

void CustomTextEdit::deleteText()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::Document);
    // Removing through a cursor keeps the undo history, which setPlainText would clear.
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

void CustomTextEdit::onUndoAvailable(bool isUndoAvailable)
{
    m_undoAction->setEnabled(isUndoAvailable);
}

void CustomTextEdit::onRedoAvailable(bool isRedoAvailable)
{
    m_redoAction->setEnabled(isRedoAvailable);
}

void CustomTextEdit::pasteActionClicked()
{
    // The menu's Paste reaches the same code through QTextEdit::paste and insertFromMimeData. A
    // null clipboard is dropped by processMimeData.
    processMimeData(QApplication::clipboard()->mimeData());
}

void CustomTextEdit::onCopyAvilable(bool yes)
{
    m_cutAction->setEnabled(yes);
    m_copyAction->setEnabled(yes);
}

void CustomTextEdit::onTextChanged()
{
    // Delete works without a selection, so it depends on the content and not on copyAvailable.
    m_deleteAction->setEnabled(!document()->isEmpty());
    // Also covers changes no key made, such as an undo from the menu.
    adjustHeight();
    // Re-polishing lays the whole document out again: only an owner's other state is reset.
    if (state() != kNormalState)
        setState(kNormalState);
}

void CustomTextEdit::followTextDirection()
{
    // Paragraphs without a direction of their own take the document's, the interface's; the
    // document is told without an edit, so an empty field has nothing to undo.
    QTextOption option = document()->defaultTextOption();
    if (option.textDirection() != layoutDirection()) {
        option.setTextDirection(layoutDirection());
        document()->setDefaultTextOption(option);
    }
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const Qt::LayoutDirection wanted = letterDirection(block.text());
        // This also ends the recursion: merging a format signals contentsChanged, which calls this
        // method again. Once a first letter a has turned a paragraph from Auto to left to right,
        // the nested run finds both equal and skips it.
        if (block.blockFormat().layoutDirection() == wanted)
            continue;
        // Holds the direction alone, so the merge leaves the paragraph's other properties as they
        // are.
        QTextBlockFormat format;
        format.setLayoutDirection(wanted);
        QTextCursor cursor(block);
        // Part of the edit that called for it: an undo takes both back together.
        cursor.joinPreviousEditBlock();
        cursor.mergeBlockFormat(format);
        cursor.endEditBlock();
    }
}

void CustomTextEdit::changeEvent(QEvent *event)
{
    FlatTextArea::changeEvent(event);
    // A new interface direction changes no text, so contentsChanged would not bring this about.
    if (event->type() == QEvent::LayoutDirectionChange)
        followTextDirection();
}

void CustomTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::ForwardButton) {
        // Accepted, so that the release is not offered to the parent either.
        event->accept();
        return;
    }
    FlatTextArea::mouseReleaseEvent(event);
}

void CustomTextEdit::keyPressEvent(QKeyEvent *event)
{
    handleKey(event);
    adjustHeight();
}

void CustomTextEdit::handleKey(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == kZwnjKey) {
        event->accept();
        insertPlainText(QString(QChar(kZwnjKey)));
    } else if (key == Qt::Key_C && (modifiers & Qt::ControlModifier)) {
        // Copy and cut bypass QTextEdit, so the keyboard and the menu put the same text on the
        // clipboard. Only Control is tested: Ctrl+Shift+C copies too.
        copyText();
        event->accept();
    } else if (key == Qt::Key_X && (modifiers & Qt::ControlModifier)) {
        cutText();
        event->accept();
    } else if (key == Qt::Key_Escape) {
        // Accepted so that the key does not travel on to a parent; a dialog would close on it.
        event->accept();
        emit escapePressed();
    } else if (key == Qt::Key_Return) {
        // Accepted whatever handleReturn decides, so an ignored combination does not reach the
        // parent. The keypad's Enter has a code of its own, Key_Enter, and goes to the base class.
        event->accept();
        handleReturn(modifiers);
    } else if (isEditRequest(event)) {
        event->accept();
        emit upKeyPressed();
    } else {
        FlatTextArea::keyPressEvent(event);
    }
}

void CustomTextEdit::handleReturn(Qt::KeyboardModifiers modifiers)
{
    // Read at each press: the preferences may have changed since the last one.
    switch (returnAction(modifiers, Globals::mainSettings().sendKey())) {
    case ReturnAction::Send:
        send();
        break;
    case ReturnAction::NewLine:
        addLine();
        break;
    case ReturnAction::Nothing:
        break;
    }
}

void CustomTextEdit::enterEvent(QEvent *event)
{
    emit mouseEntered();
    FlatTextArea::enterEvent(event);
}

void CustomTextEdit::leaveEvent(QEvent *event)
{
    emit mouseLeft();
    FlatTextArea::leaveEvent(event);
}

bool CustomTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // Qt asks this before a paste or drop. The kinds must match those processMimeData handles and
    // ContextMenuRequested tests, or a picture would be refused before it arrives.
    return source->hasUrls() || source->hasImage() || source->hasHtml() || source->hasText();
}

void CustomTextEdit::insertFromMimeData(const QMimeData *source)
{
    processMimeData(source);
}

void CustomTextEdit::insertPlain(const QString &text)
{
    // Replaces the selection, if there is one.
    insertPlainText(text);
    adjustHeight();
}

void CustomTextEdit::buildContextMenu()
{
    m_contextMenu = new QMenu(this);
    m_contextMenu->setLayoutDirection(Qt::RightToLeft);
    m_contextMenu->setTearOffEnabled(false);
    m_contextMenu->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    // The menu must exist by now, since addMenuAction adds to it. QT_TR_NOOP marks the keys for
    // the translation tools, which cannot see them in tr(key).
    m_undoAction = addMenuAction(QT_TR_NOOP("_undoAction"), "undoAction", &QTextEdit::undo);
    m_redoAction = addMenuAction(QT_TR_NOOP("_redoAction"), "redoAction", &QTextEdit::redo);
    m_contextMenu->addSeparator();
    m_cutAction = addMenuAction(QT_TR_NOOP("_cutAction"), "cutAction", &CustomTextEdit::cutText);
    m_copyAction = addMenuAction(QT_TR_NOOP("_copyAction"), "copyAction", &CustomTextEdit::copyText);
    m_pasteAction = addMenuAction(QT_TR_NOOP("_pasteAction"), "pasteAction", &QTextEdit::paste);
    m_deleteAction = addMenuAction(QT_TR_NOOP("_deleteAction"), "deleteAction", &CustomTextEdit::deleteText);
    m_contextMenu->addSeparator();
    m_selectAllAction = addMenuAction(QT_TR_NOOP("_selectAllAction"), "selectAllAction", &QTextEdit::selectAll);
    // No signal drives this action, so it is enabled once and stays so.
    m_selectAllAction->setEnabled(true);
}

QAction *CustomTextEdit::addMenuAction(const char *key, const char *name, void (CustomTextEdit::*slot)())
{
    auto *action = new QAction(tr(key), this);
    action->setObjectName(QLatin1String(name));
    // A new field has nothing to undo, cut or delete; the slots and ContextMenuRequested enable
    // the actions later.
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, slot);
    m_contextMenu->addAction(action);
    return action;
}
