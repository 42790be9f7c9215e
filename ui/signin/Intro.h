#pragma once

#include "model/command/Command.h"

#include <QFont>
#include <QLabel>
#include <QVariant>
#include <QWidget>

class QtMaterialFlatButton;
class QtMaterialRadioButton;
class QVBoxLayout;

// The sign-in wizard's welcome page: the header picture, the start button, the Persian or
// English switch (stored in the preferences and installed at once) and the version with the
// terms-of-agreement link. Owned by the sign-in wizard, which hides it for good once the
// start button is pressed; GUI thread.
class Intro : public QWidget
{
    Q_OBJECT
public:
    // The header picture, scaled into the header label keeping its proportions.
    static const QString kHeaderPath;
    static constexpr int kHeaderWidth = 720;
    static constexpr int kHeaderHeight = 187;

    explicit Intro(QWidget *parent);
    ~Intro() override;

    // The terms label's text: the version in the link colour, then the terms link.
    static QString termsText();

signals:
    void nextClicked();
    // Only CMD_SaveSetting, after a language switch.
    void command(Command cmd, QVariant var = QVariant());

public slots:
    // Opens the terms link in the desktop's handler of its scheme.
    void termOfAgrementClicked(QString link);
    // Stores the pressed choice, installs its translation and asks for the preferences to
    // be saved.
    void languageChangedClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createFont();
    void createHeader();
    void createIntroButton();
    void createLanguageSwitch();
    void createTermsLabel();
    void addSpacer();

    QFont labelFont;
    QtMaterialFlatButton *introButton = nullptr;
    QLabel termsLabel;
    QLabel headerLabel;
    QtMaterialRadioButton *farsiButton = nullptr;
    QtMaterialRadioButton *englishButton = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QWidget *languageBox = nullptr;
};
