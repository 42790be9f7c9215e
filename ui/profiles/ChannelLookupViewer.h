#pragma once

#include "model/entity/ChannelLookup.h"
#include "profiles/LookupViewer.h"

// The found channel: name, member count (when known) and description; its action asks the
// core to open the channel in the preview window.
class ChannelLookupViewer : public LookupViewer
{
    Q_OBJECT
public:
    explicit ChannelLookupViewer(QWidget *parent = nullptr);

    void setChannelLookup(const ChannelLookup &lookup);

protected:
    void act() override;

private:
    ChannelLookup m_lookup;
};
