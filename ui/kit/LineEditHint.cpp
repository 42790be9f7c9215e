/*
 * Decides, from each new text of an input, whether the hint or typed text stands there.
 */
#include "kit/LineEditHint.h"

#include <Qt>

LineEditHint::LineEditHint(const QString &hint)
    : m_hint(hint), m_shown(!hint.isEmpty())
{
}

bool LineEditHint::isEmpty(const QString &shownText) const
{
    // Without a hint m_shown stays false, so the text itself must tell.
    return m_hint.isEmpty() ? shownText.isEmpty() : m_shown;
}

LineEditHint::Change LineEditHint::textChanged(const QString &text)
{
    if (m_shown && text == m_hint)
        return {Step::RestoreHint, m_hint};
    if (m_shown && !text.isEmpty()) {
        m_shown = false;
        // With the hint "Search", typing "a" in front gives "aSearch", and "a" is kept.
        return {Step::StartTyping, typedText(text, m_hint)};
    }
    if (!text.isEmpty())
        return {Step::Report, text};
    m_shown = !m_hint.isEmpty();
    return {Step::Emptied, m_hint};
}

QString LineEditHint::typedText(const QString &text, const QString &hint)
{
    // An empty hint would match at the end of the text, so it is excluded explicitly.
    const int at = hint.isEmpty() ? -1 : text.lastIndexOf(hint);
    return at < 0 ? text : text.left(at);
}

bool LineEditHint::isDeletion(int key)
{
    return key == Qt::Key_Backspace || key == Qt::Key_Delete;
}
