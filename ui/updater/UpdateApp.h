#pragma once

#include "kit/AbstractPopUp.h"

class HtmlContainer;
class QLabel;
class QTextDocument;
class QtMaterialFlatButton;

// The popup that shows, once after an update, what the installed version changed. Made
// by the main window without parent and kept for its life; GUI thread.
class UpdateApp : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit UpdateApp(QWidget *parent = nullptr);

    void setUpdateInfo(const QString &version, const QString &description);

public slots:
    void okClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_version;
    QLabel *m_versionLabel;
    QTextDocument *m_document;
    HtmlContainer *m_textView;
    QtMaterialFlatButton *m_okButton;
};
