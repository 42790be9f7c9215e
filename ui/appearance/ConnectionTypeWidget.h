#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"

#include <QHash>
#include <QVariant>

class CustomLineEdit;
class MainSettings;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QNetworkProxy;
class QVBoxLayout;
class QtMaterialFlatButton;

// The connection-type popup: no proxy, an HTTP or a SOCKS5 proxy with its host, port and
// credentials; Save stores the choice in the preferences, asks for them to be saved and makes
// it the application's proxy. Owned by the page that offers it, shown through its dialog
// manager; GUI thread.
class ConnectionTypeWidget : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit ConnectionTypeWidget(QWidget *parent);

    // Selects the choice of that QNetworkProxy type (another type selects none) and fills
    // the fields; an empty value, or the port -1, shows the field's hint.
    void setProxySettings(int type, const QString &host, int port, const QString &user, const QString &password);
    // Shows the proxy the stored preferences hold, as each opening must: a choice typed and
    // then cancelled is no choice.
    void showStoredProxy();

    // The QNetworkProxy type chosen, -1 when none is.
    int chosenType() const;
    // The fields' panel, shown below the chosen proxy server's choice.
    QWidget *fieldsPanel() const { return m_fields; }

    // The application proxy the stored preferences name: none for the "no proxy" type, else
    // that type with the stored server (a port of -1 read as 0) and credentials.
    static QNetworkProxy storedProxy(const MainSettings &settings);
    // Makes the stored proxy the application's, as every start does.
    static void applyStoredProxy(const MainSettings &settings);

signals:
    void command(Command cmd, QVariant var);

public slots:
    // Keeps the port field to at most five ASCII digits of a value from 1 to 65535.
    void portChanged(const QString &text);
    void savePressed();
    void cancelPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CustomLineEdit *addField(const char *hintKey);
    void showFieldsFor(int type);
    void fitToContents();
    static void fill(CustomLineEdit *field, const QString &value);
    static QString typed(const CustomLineEdit *field);

    QVBoxLayout *m_layout = nullptr;
    QLabel *m_title = nullptr;
    QButtonGroup *m_choices = nullptr;
    QWidget *m_fields = nullptr;
    CustomLineEdit *m_host = nullptr;
    CustomLineEdit *m_port = nullptr;
    CustomLineEdit *m_user = nullptr;
    CustomLineEdit *m_password = nullptr;
    QtMaterialFlatButton *m_save = nullptr;
    QtMaterialFlatButton *m_cancel = nullptr;
    QString m_acceptedPort;
};
