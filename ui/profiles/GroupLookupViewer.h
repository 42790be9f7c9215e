#pragma once

#include "model/entity/GroupLookup.h"
#include "profiles/LookupViewer.h"

// The found group: name, member count and description; its action asks the core to join it.
class GroupLookupViewer : public LookupViewer
{
    Q_OBJECT
public:
    explicit GroupLookupViewer(QWidget *parent = nullptr);

    void setGroupLookup(const GroupLookup &lookup);

protected:
    void act() override;

private:
    GroupLookup m_lookup;
};
