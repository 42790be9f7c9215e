#pragma once

#include <QFrame>

class QtMaterialFlatButton;

// The side panel's bar that announces a downloaded update; a press on it or its button
// asks for the installation. Created by the side panel on first use and kept; GUI thread.
class UpdateAvailable : public QFrame
{
    Q_OBJECT
public:
    explicit UpdateAvailable(QWidget *parent = nullptr);

    void setUpdateInfo(const QString &appVersion, bool forceUpdate, const QString &description);
    QString appVersion() const { return m_appVersion; }
    bool forceUpdate() const { return m_forceUpdate; }
    QString description() const { return m_description; }

signals:
    void updateApp();

private slots:
    void followTheme();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QtMaterialFlatButton *m_button;
    QString m_appVersion;
    bool m_forceUpdate = false;
    QString m_description;
};
