#pragma once

#include <QString>

// The hint rule both hinted inputs follow (CustomLineEdit, LineEditWithEmoji): the hint
// shows as the input's own text until the user types, and comes back when the typed text is
// emptied. Holds the hint and whether it shows; the input carries out each step it is given.
// Owned by its input; GUI thread.
class LineEditHint
{
public:
    // What the input does with a new text, in the order of the rule.
    enum class Step {
        RestoreHint,    // the hint came back whole: show `text` (the hint), caret at the start, "Normal"
        StartTyping,    // the first text typed over the hint: show `text` (what was typed), "Changed"
        Report,         // typing goes on: report `text`
        Emptied         // the text was emptied: show `text` (the hint, or nothing), "Normal", report empty
    };
    struct Change {
        Step step;
        QString text;
    };

    explicit LineEditHint(const QString &hint);

    QString hint() const { return m_hint; }
    // True while the hint stands in the input for its text; never for an empty hint.
    bool isShown() const { return m_shown; }
    // Whether the input holds no typed text, given the text it shows.
    bool isEmpty(const QString &shownText) const;
    // The step for the input's new text; what shows changes with it.
    Change textChanged(const QString &text);

    // What the user typed in front of a hint still shown: the text before the hint's last
    // occurrence, or the whole text when the hint is gone (a paste over the selected hint).
    static QString typedText(const QString &text, const QString &hint);
    // The keys a shown hint ignores, so it is never partly deleted.
    static bool isDeletion(int key);

private:
    QString m_hint;
    bool m_shown;
};
