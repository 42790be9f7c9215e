#include "signin/Intro.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/InterfaceResources.h"
#include "kit/LanguageManager.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRadioButton.h"
#include "network/ServiceEndpoints.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "signin/SignInFormPage.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

const QString Intro::kHeaderPath = QStringLiteral(":/Images/welcomePage_header.png");

namespace {

// The version part of the terms label: the link colour, no decoration.
const QString kVersionSpanOpen =
        QStringLiteral("<span style =\"text-decoration:none ;color:#527ea5\">");
const QString kVersionSpanClose = QStringLiteral("</span>");

const QSize kIntroButtonSize(214, 40);
const QPoint kIntroButtonPosition(253, 325);
const QMargins kButtonMargins(5, 2, 5, 2);
constexpr int kPrimaryRole = 1;
constexpr int kIntroButtonPixels = 26;

// QtMaterialCheckable label positions: the picture at the right edge, or at the left.
constexpr int kLabelLeftOfPicture = 0;
constexpr int kLabelRightOfPicture = 1;
constexpr int kEnglishId = 1;
constexpr int kFarsiId = 2;

} // namespace

Intro::Intro(QWidget *parent)
    : QWidget(parent)
{
    InterfaceResources::ensureLoaded();
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    createFont();
    createHeader();
    createIntroButton();
    createLanguageSwitch();
    createTermsLabel();
}

// The two labels are members: they leave the page's children before the base goes.
Intro::~Intro() = default;

QString Intro::termsText()
{
    return kVersionSpanOpen + tr("_Version") + SignInFormPage::kVersion + kVersionSpanClose
         + tr("_TermOfAgreement");
}

void Intro::createFont()
{
    // The language's own digits: Persian ones in the version number of the Persian page. The
    // interface's small body size, scaled as the rest of it: the line must be readable.
    labelFont = Fonts::getFont(SMALL_FONT_SIZE, false);
    labelFont.setWeight(QFont::Bold);
}

void Intro::createHeader()
{
    headerLabel.setParent(this);
    headerLabel.setFixedSize(kHeaderWidth, kHeaderHeight);
    // Read as an image, not a pixmap: a pixmap read from a file stays in the pixmap cache at
    // its full 1920 px for the run, where only the scaled copy is shown.
    const QImage header(kHeaderPath);
    if (!header.isNull())
        headerLabel.setPixmap(QPixmap::fromImage(
                header.scaled(kHeaderWidth, kHeaderHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    mainLayout->addWidget(&headerLabel);
    addSpacer();
}

void Intro::createIntroButton()
{
    introButton = new QtMaterialFlatButton(tr("_IntroButton"), this, QtMaterialFlatButton::FlatPreset);
    introButton->setObjectName(QStringLiteral("introButton"));
    introButton->setBackgroundMode(Qt::OpaqueMode);
    introButton->setRole(kPrimaryRole);
    introButton->setContentsMargins(kButtonMargins);
    introButton->setFont(Fonts::getFont(kIntroButtonPixels, false));
    introButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    introButton->setFixedSize(kIntroButtonSize);
    introButton->move(kIntroButtonPosition);
    mainLayout->addWidget(introButton, 0, Qt::AlignHCenter);
    addSpacer();
    connect(introButton, &QAbstractButton::clicked, this, &Intro::nextClicked);
}

void Intro::createLanguageSwitch()
{
    languageBox = new QWidget(this);
    auto *boxLayout = new QVBoxLayout(languageBox);

    farsiButton = new QtMaterialRadioButton(this);
    farsiButton->setObjectName(QStringLiteral("farsiButton"));
    farsiButton->setText(tr("_Farsi"));
    englishButton = new QtMaterialRadioButton(this);
    englishButton->setObjectName(QStringLiteral("englishButton"));
    englishButton->setText(tr("_English"));
    const int position = LanguageManager::instance()->language() == LanguageManager::Persian ? kLabelLeftOfPicture
                                                                                               : kLabelRightOfPicture;
    farsiButton->setLabelPosition(position);
    englishButton->setLabelPosition(position);

    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(englishButton, kEnglishId);
    group->addButton(farsiButton, kFarsiId);

    const QString stored = Globals::mainSettingsInstance()->language();
    if (stored == LanguageManager::kDefaultWord)
        farsiButton->setChecked(true);
    else if (stored == LanguageManager::kEnglishWord)
        englishButton->setChecked(true);

    connect(farsiButton, &QtMaterialRadioButton::mousepressed, this, &Intro::languageChangedClicked);
    connect(englishButton, &QtMaterialRadioButton::mousepressed, this, &Intro::languageChangedClicked);

    boxLayout->addWidget(farsiButton);
    boxLayout->addWidget(englishButton);
    mainLayout->addWidget(languageBox, 0, Qt::AlignHCenter);
    addSpacer();
}

void Intro::createTermsLabel()
{
    termsLabel.setParent(this);
    termsLabel.setObjectName(QStringLiteral("termsLabel"));
    termsLabel.setText(termsText());
    termsLabel.setFont(labelFont);
    connect(&termsLabel, &QLabel::linkActivated, this, &Intro::termOfAgrementClicked);
    mainLayout->addWidget(&termsLabel, 0, Qt::AlignHCenter);
}

void Intro::addSpacer()
{
    mainLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

void Intro::termOfAgrementClicked(QString link)
{
    // The text names the page; it is opened on the service's web site, wherever that is.
    const QUrl clicked(link, QUrl::TolerantMode);
    QDesktopServices::openUrl(ServiceEndpoints::webSitePage(clicked.path(), clicked.query()));
    KLOG(Logger::Debug, QStringLiteral("LINK: ") + link);
}

void Intro::languageChangedClicked()
{
    MainSettings *settings = Globals::mainSettingsInstance();
    if (englishButton->isChecked()) {
        KLOG(Logger::Debug, QStringLiteral("English"));
        settings->setLanguage(LanguageManager::kEnglishWord);
    } else {
        settings->setLanguage(LanguageManager::kDefaultWord);
    }
    LanguageManager::instance()->initLanguage();
    emit command(CMD_SaveSetting);
}

void Intro::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), height()), Qt::white);
}

void Intro::resizeEvent(QResizeEvent *)
{
}

void Intro::changeEvent(QEvent *event)
{
    // Change events also come while the page is being built.
    if (introButton) {
        introButton->setText(tr("_IntroButton"));
        if (event->type() == QEvent::LanguageChange) {
            createFont();
            termsLabel.setFont(labelFont);
        }
        termsLabel.setText(termsText());
    }
    QWidget::changeEvent(event);
}
