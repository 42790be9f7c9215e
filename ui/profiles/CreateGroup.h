#pragma once

#include "model/entity/GroupInfoMembers.h"
#include "profiles/CreationForm.h"

class CustomScrollArea;

// The group creation popup, opened from the drawer: an information page (picture, name,
// motto) and a member page hosting the shared contact picker, shown in place of each
// other. "_Create" uploads the chosen picture first and then hands the main window the new
// group (name, motto as its description, the picture's addresses, the picked members)
// through sendCreateGroupCommand, which it sends as CMD_GroupCreate. A hidden child of the
// main window for the whole run, opened with reset; GUI thread.
class CreateGroup : public CreationForm
{
    Q_OBJECT
public:
    explicit CreateGroup(QWidget *parent = nullptr);

    void showPage(int page) override;

    LineEditWithEmoji *mottoField() const { return m_description; }

signals:
    void sendCreateGroupCommand(GroupInfoMembers ginfo);

public slots:
    void nextClicked();

protected:
    void keepRequest() override;
    void sendKeptRequest(const QString &fileUrl, const QString &thumbnailUrl) override;
    void dropKeptRequest() override;

private:
    void buildInformationPage();

    // Holds the information page; scrolls only in a window lower than the page.
    CustomScrollArea *const m_informationBody;
    // The group "_Create" confirmed, while its picture uploads.
    GroupInfoMembers m_pendingGroup;
};
