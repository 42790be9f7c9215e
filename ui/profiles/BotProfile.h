#pragma once

#include "model/command/Command.h"
#include "model/entity/BotData.h"
#include "profiles/ProfilePage.h"

#include <QVariant>

class AvatarViewer;
class QLabel;
class QtMaterialFlatButton;

// The profile page of a bot: avatar, name, handle, description and, while the bot runs for
// this user, a button that stops it. The bot's texts show as plain text. One instance for
// the run, owned by the profiles controller, which fills it and passes it later records of
// bots; only those of the shown bot change it. GUI thread.
class BotProfile : public ProfilePage
{
    Q_OBJECT
public:
    explicit BotProfile(QWidget *parent = nullptr);

    void setBotData(BotData data);
    // A later record: applied only when it is the shown bot's.
    void botDataUpdated(BotData data);
    BotData botData() const { return m_bot; }

    // The rows, for the tests.
    AvatarViewer *avatar() const { return m_avatar; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *idCaption() const { return m_idCaption; }
    QLabel *handleLabel() const { return m_handle; }
    QLabel *descriptionCaption() const { return m_descriptionCaption; }
    QLabel *descriptionLabel() const { return m_description; }
    QtMaterialFlatButton *stopButton() const { return m_stop; }

signals:
    void command(Command cm, QVariant var);

public slots:
    void stopBotPressed();

private:
    BotData m_bot;
    AvatarViewer *m_avatar;
    QLabel *m_name;
    QLabel *m_idCaption;
    QLabel *m_handle;
    QLabel *m_descriptionCaption;
    QLabel *m_description;
    QtMaterialFlatButton *m_stop;
};
