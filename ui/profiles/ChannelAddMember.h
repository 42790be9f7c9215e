#pragma once

#include "kit/AbstractPopUp.h"

#include <QList>
#include <QString>

class QLabel;
class QVBoxLayout;
class QtMaterialFlatButton;

// The add-members popup of the admin channel page: the shared contact picker, moved in
// whenever this popup shows, with cancel and confirm; confirming hands the picked member
// ids to the page in the order they were picked. The picker clears its choice itself when
// it hides with the popup. Owned by the admin page; GUI thread.
class ChannelAddMember : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit ChannelAddMember(QWidget *parent);

    QtMaterialFlatButton *confirmButton() const { return m_confirm; }
    QtMaterialFlatButton *cancelButton() const { return m_cancel; }
    QLabel *titleLabel() const { return m_title; }

signals:
    void addMember(QList<QString>);

public slots:
    void cancelClicked();
    void confirmClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_title;
    QVBoxLayout *m_pickerArea;
    QtMaterialFlatButton *m_cancel;
    QtMaterialFlatButton *m_confirm;
};
