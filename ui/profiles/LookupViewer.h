#pragma once

#include "model/command/Command.h"
#include "model/conversation/ConversationType.h"
#include "shell/AbstractPopUp.h"

#include <QVariant>

class AvatarViewer;
class QLabel;
class QtMaterialFlatButton;

// The popup that shows what a lookup found: avatar, name, one detail line, the description,
// and a row with a way back and the one action. The main window makes one per kind on the
// first answer of that kind, fills it again for every later one, and keeps it for the run.
// GUI thread.
class LookupViewer : public AbstractPopUp
{
    Q_OBJECT
public:
    QString title() const;
    QString detail() const;
    QString description() const;
    QtMaterialFlatButton *actionButton() const { return m_action; }
    QtMaterialFlatButton *returnButton() const { return m_return; }

signals:
    void command(Command cmd, QVariant var);

protected:
    LookupViewer(const char *actionKey, QWidget *parent);

    // Every field is set again, so nothing of the previous item stays. An empty detail
    // hides its line; peer texts are plain text.
    void showItem(ConversationType::Type kind, const QString &id, const QString &avatarUrl, const QString &title,
                  const QString &detail, const QString &description);
    // "<count> members" in the interface language.
    static QString membersText(int count);
    // The action: the subclass sends what it stands for; the popup then closes.
    virtual void act() = 0;

    void paintEvent(QPaintEvent *event) override;

private:
    AvatarViewer *m_avatar;
    QLabel *m_title;
    QLabel *m_detail;
    QLabel *m_description;
    QtMaterialFlatButton *m_return;
    QtMaterialFlatButton *m_action;
};
