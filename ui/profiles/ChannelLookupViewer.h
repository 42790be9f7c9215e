#pragma once

#include "model/entity/ChannelLookup.h"
#include "profiles/LookupViewer.h"

// The found channel: name, web address, member count (when known) and description; its
// action asks the core to open the channel in the preview window.
class ChannelLookupViewer : public LookupViewer
{
    Q_OBJECT
public:
    explicit ChannelLookupViewer(QWidget *parent = nullptr);

    void setChannelLookup(const ChannelLookup &lookup);
    // The channel's secure web address on the service's own site; empty without a link.
    static QString webAddress(const QString &link);

protected:
    void act() override;

private:
    ChannelLookup m_lookup;
};
