#pragma once

#include "model/entity/BotData.h"
#include "profiles/LookupViewer.h"

// The found bot: name and description; its action asks the core to open the bot's chat.
class BotLookupViewer : public LookupViewer
{
    Q_OBJECT
public:
    explicit BotLookupViewer(QWidget *parent = nullptr);

    void setBotData(const BotData &bot);

protected:
    void act() override;

private:
    BotData m_bot;
};
