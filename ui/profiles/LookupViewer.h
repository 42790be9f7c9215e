#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"
#include "model/conversation/ConversationType.h"

#include <QVariant>

class AvatarViewer;
class CustomScrollArea;
class FlatTextArea;
class QLabel;
class QtMaterialFlatButton;

// The popup that shows what a lookup found: avatar, name, a handle or address line, a
// detail line, the description in a scroll area of its own, and a row with a way back and
// the one action. The main window makes one per kind on the first answer of that kind,
// fills it again for every later one, and keeps it for the run. Every text of the found
// item is shown as plain text. GUI thread.
class LookupViewer : public AbstractPopUp
{
    Q_OBJECT
public:
    QString title() const;
    // The shown handle and detail lines, one per line; empty when both are hidden.
    QString detail() const;
    QString handle() const;
    // The description as shown (trimmed); empty when it is hidden.
    QString description() const;
    bool isDescriptionShown() const;
    AvatarViewer *avatar() const { return m_avatar; }
    QtMaterialFlatButton *actionButton() const { return m_action; }
    QtMaterialFlatButton *returnButton() const { return m_return; }

signals:
    void command(Command cmd, QVariant var);

protected:
    LookupViewer(const char *actionKey, const char *returnKey, QWidget *parent);

    // Every field is set again, so nothing of the previous item stays. An empty handle or
    // detail hides its line; an empty description hides its area, while one of blanks only
    // shows an empty area.
    void showItem(ConversationType::Type kind, const QString &id, const QString &avatarUrl, const QString &title,
                  const QString &handle, const QString &detail, const QString &description);
    // The pixel sizes (before scaling) of the title and of the other texts.
    void setTextSizes(int titleSize, int textSize);
    // "<count> members" in the interface language.
    static QString membersText(int count);
    // The action: the subclass sends what it stands for; the popup then closes.
    virtual void act() = 0;

    void paintEvent(QPaintEvent *event) override;

private:
    void setDescription(const QString &description);

    AvatarViewer *m_avatar;
    QLabel *m_title;
    QLabel *m_handle;
    QLabel *m_detail;
    CustomScrollArea *m_descriptionScroll;
    FlatTextArea *m_description;
    QtMaterialFlatButton *m_return;
    QtMaterialFlatButton *m_action;
};
