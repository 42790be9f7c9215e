/*
 * Builds the settings page and carries its values between the screen and the stored preferences.
 * aboutToOpen fills the rows from the preferences and keeps a snapshot; aboutToClose, run by each
 * hide, writes back the rows that differ from it and asks for a save. Language, font and scale
 * changes go through a question first and end in a restart, while passcode, proxy, sessions and
 * profile have popups made on first use. Requests leave through the command signal, and their
 * answers come back through processResponse, which passes them to the header or to a popup.
 */
#include "appearance/Setting.h"

#include "appearance/ActiveSessionsWidget.h"
#include "appearance/BackgroundGallery.h"
#include "appearance/ConnectionTypeWidget.h"
#include "appearance/PasswordPopup.h"
#include "files/StaticFile.h"
#include "kit/CustomScrollArea.h"
#include "kit/ElidedLabel.h"
#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/IconButton.h"
#include "kit/InterfaceFileDialog.h"
#include "kit/Label.h"
#include "kit/LanguageManager.h"
#include "kit/PopupManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ThemeKeys.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRadioButton.h"
#include "kit/material/QtMaterialToggle.h"
#include "media/AvatarDownloader.h"
#include "media/AvatarPainter.h"
#include "media/ImageViewer.h"
#include "media/MediaResources.h"
#include "media/PicturePool.h"
#include "model/entity/Session.h"
#include "profiles/AvatarUpload.h"
#include "profiles/UserProfile.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "webapi/RestartHook.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

const char kBackgroundColor[] = "recycler_view_background_color";
const char kPrimaryText[] = "PrimaryColoredText";
const char kSecondaryText[] = "SecondaryColoredText";
const char kAccentText[] = "AccentColoredText";
const char kSpinnerName[] = "LoadingSign";
const char kCameraPicture[] = ":/Images/ic_camera.png";
const char kThemeCaption[] = "Select Theme File";
// The filter's name is in the interface's language, as the rest of the dialog is; "%1" is
// the pattern of the theme files' extension.
const char kThemeFilterKey[] = "Kelvani+ Theme Files(%1)";
const QString kIdPrefix = QStringLiteral("@");

// Checkable label sides (QtMaterialCheckable::setLabelPosition).
constexpr int kLabelLeft = 0;
constexpr int kLabelRight = 1;
constexpr int kPrimaryRole = 1;

// Sizes before scaling.
constexpr int kGap = 10;
constexpr int kSmallGap = 5;
constexpr int kIndent = 20;
constexpr int kTrailingGap = 15;
constexpr int kSliderTrailingGap = 20;
const char kSliderLeftToRightProperty[] = "readsLeftToRight";
constexpr QSize kToggleSize(45, 22);
constexpr int kIndicator = 18;
constexpr int kPreviewSide = 120;
constexpr int kButtonSide = 10;
constexpr int kButtonTop = 5;
constexpr int kPopupWidthMargin = 5;
constexpr int kPopupHeightMargin = 10;
// Plain pixels: the gallery's height stays this much short of the page's.
constexpr int kGalleryHeightMargin = 10;
constexpr int kHeaderAvatarGap = 1;

// The restart questions' texts.
const char kLanguageChangeKey[] = QT_TRANSLATE_NOOP("Setting", "_LanguageChange");
const char kNeedsRestartKey[] = QT_TRANSLATE_NOOP("Setting", "_ScaleNeedtoReset");

// The font radios: each shows its own name in its own font.
struct FontChoice {
    const char *textKey;
    const char *file;
    int pointSize;
    int indicator;
};
// A row's index is the font number kept in the preferences: aboutToOpen uses it to find the radio
// and the answer to the font question stores it. Reordering the rows would give users another font
// than the one they chose.
const FontChoice kFontChoices[Setting::kFontCount] = {
    {QT_TRANSLATE_NOOP("Setting", "_IranSans"), ":/Fonts/NotoSansArabic.ttf", 11, 19},
    {QT_TRANSLATE_NOOP("Setting", "_NotoNaskhArabic"), ":/Fonts/NotoNaskhArabic.ttf", 12, 18},
    {QT_TRANSLATE_NOOP("Setting", "_OpenSans"), ":/Fonts/OpenSansRegular.ttf", 12, 18},
};

// In the order of DownloadBox below, by which the boxes are looked up after buildMultimedia has
// appended them.
const char *const kDownloadKeys[] = {QT_TRANSLATE_NOOP("Setting", "_Photo"), QT_TRANSLATE_NOOP("Setting", "_Video"),
                                     QT_TRANSLATE_NOOP("Setting", "_File")};
enum DownloadBox { PhotoBox = 0, VideoBox = 1, FileBox = 2 };

// Holds the replacement file dialog, empty unless setThemeFileDialog was called;
// chooseThemeRoutine then uses InterfaceFileDialog.
Setting::FileDialog &themeFileDialog()
{
    static Setting::FileDialog dialog;
    return dialog;
}

// The first family of a bundled font file, added to the font database once per run.
QString familyOf(const char *file)
{
    static QHash<QString, QString> families;
    const QString path = QLatin1String(file);
    auto found = families.constFind(path);
    if (found != families.constEnd())
        return found.value();
    // A font that cannot be loaded gives the id -1 and so an empty list of families. The empty
    // name is remembered as well, so the file is not tried again.
    const QStringList names = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
    const QString family = names.isEmpty() ? QString() : names.first();
    families.insert(path, family);
    return family;
}

MainSettings *shared()
{
    return Globals::mainSettingsInstance();
}

QHBoxLayout *bareRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

QVBoxLayout *bareColumn()
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// A row of the section body: the leading indent, then the items.
QHBoxLayout *indentedRow()
{
    QHBoxLayout *row = bareRow();
    row->addSpacing(scale(kIndent));
    return row;
}

} // namespace

// The questions share the single PopUpWarning instance. Each answer slot compares the word that
// comes back with its own and ignores the others, so the words must stay distinct.
const QString Setting::kLanguageQuestion = QStringLiteral("LanguageChange");
const QString Setting::kFontQuestion = QStringLiteral("chooseFont");
const QString Setting::kScaleQuestion = QStringLiteral("AutoScale");
const QString Setting::kDeletePictureQuestion = QStringLiteral("DeleteProfilePic");
const QString Setting::kThemeNotValidNotice = QStringLiteral("ThemeNotValid");

Setting::Setting(QWidget *parent)
    : QWidget(parent)
{
    LanguageManager::setLayoutDirection(this);
    // The proxy, passcode, sessions and profile popups are made on first use: most openings
    // of the page show none of them.

    auto *outer = bareColumn();
    setLayout(outer);
    auto *titleRow = bareRow();
    m_title = makeLabel(tr("_Setting"), kPrimaryText, true);
    titleRow->addSpacing(scale(kGap));
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    titleRow->addSpacing(scale(kGap));
    outer->addLayout(titleRow);
    outer->addSpacing(scale(kGap));

    m_scrollArea = new CustomScrollArea(this, true);
    // The area takes what the side panel gives: the content's size (its width follows the
    // page) must not hold the page open.
    m_scrollArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_content = new QWidget;
    auto *content = bareColumn();
    m_content->setLayout(content);
    content->addWidget(buildProfileHeader());
    content->addSpacing(scale(kGap));
    content->addWidget(new GraphicalSpacerWidget(m_content));
    // The order of the calls is the order of the sections on the page. Between them they create
    // the rows that aboutToOpen and rowValues use without testing for null.
    addSection(content, QT_TR_NOOP("_General"), true, &Setting::buildGeneral);
    addSection(content, QT_TR_NOOP("_NotificationPart"), true, &Setting::buildNotifications);
    addSection(content, QT_TR_NOOP("_Multimedia"), true, &Setting::buildMultimedia);
    addSection(content, QT_TR_NOOP("_privacySecurity"), true, &Setting::buildPrivacy);
    addSection(content, QT_TR_NOOP("_Apearance"), false, &Setting::buildAppearance);
    content->addSpacing(scale(kGap));
    // Room left over on a tall page goes below the last section.
    content->addStretch();
    m_scrollArea->setWidget(m_content);
    outer->addWidget(m_scrollArea, 1);
    outer->addSpacing(scale(kSmallGap));

    // The language radio of the stored word; any other word checks neither.
    const QString language = Globals::mainSettings().language();
    // Set once here and not in aboutToOpen: a confirmed language change restarts the program, and
    // a declined one puts the radio back itself.
    if (language == LanguageManager::kDefaultWord)
        m_languageRadios.at(1)->setChecked(true);
    else if (language == LanguageManager::kEnglishWord)
        m_languageRadios.at(0)->setChecked(true);

    // The gallery is shared and reports a background either as a path or as an image, so each
    // signal is tied to the matching overload of backgroundChanged.
    BackgroundGallery *gallery = BackgroundGallery::instance();
    connect(gallery, &BackgroundGallery::backgroundChanged, this,
            qOverload<const QString &>(&Setting::backgroundChanged));
    connect(gallery, &BackgroundGallery::setBackgroundSignal, this,
            qOverload<const QImage &>(&Setting::backgroundChanged));
}

Setting::~Setting()
{
    // Popups shown once live on the popup overlay; the page still owns them.
    delete m_profilePopup.data();
    // A popup that was never opened is a null pointer here, and deleting null does nothing.
    delete m_passcodePopup.data();
    delete m_proxyPopup.data();
    delete m_sessionsPopup.data();
}

// Building -------------------------------------------------------------------------------

QLabel *Setting::makeLabel(const QString &text, const char *styleClass, bool bold)
{
    // The page's title is made before m_content exists and becomes a child of the page; the labels
    // made later belong to the scrolled content.
    auto *label = new QLabel(text, m_content ? m_content : this);
    label->setObjectName(QLatin1String(styleClass));
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::getFont(NORMAL_FONT_SIZE, bold));
    return label;
}

QtMaterialFlatButton *Setting::makeButton(const char *key)
{
    auto *button = new QtMaterialFlatButton(tr(key), kPrimaryRole, m_content ? m_content : this);
    button->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    button->setContentsMargins(scale(kButtonSide), scale(kButtonTop), scale(kButtonSide), scale(kButtonTop));
    return button;
}

void Setting::styleCheckable(QtMaterialCheckable *button, double indicator)
{
    // English puts the text to the right of the indicator; any other language puts it to the left.
    // The side is chosen when the control is made, which is enough because a language change
    // restarts the program.
    button->setLabelPosition(LanguageManager::instance()->language() == LanguageManager::English ? kLabelRight
                                                                                                 : kLabelLeft);
    button->setIconSize(indicator);
    button->setFocusPolicy(Qt::NoFocus);
}

QtMaterialRadioButton *Setting::makeRadio(const QString &text)
{
    auto *radio = new QtMaterialRadioButton(m_content);
    radio->setText(text);
    radio->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    styleCheckable(radio, scale(kIndicator));
    return radio;
}

QtMaterialCheckBox *Setting::makeCheckBox(const char *key)
{
    auto *box = new QtMaterialCheckBox(m_content);
    box->setText(tr(key));
    box->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    styleCheckable(box, scale(kIndicator));
    return box;
}

// Lays a label beside a column of choices, aligned with the top of the column. The label's own gap
// is scaled here, but choiceGap is used as it comes, so the caller has to scale it.
QBoxLayout *Setting::choiceRow(QLabel *label, const QList<QWidget *> &choices, int choiceGap)
{
    QHBoxLayout *row = indentedRow();
    row->addWidget(label, 0, Qt::AlignTop);
    row->addSpacing(scale(kGap));
    QVBoxLayout *column = bareColumn();
    for (int index = 0; index < choices.size(); ++index) {
        if (index > 0)
            column->addSpacing(choiceGap);
        column->addWidget(choices.at(index));
    }
    row->addLayout(column);
    row->addStretch();
    return row;
}

// Writes the section's title, then has the given member function add its rows to the same layout.
// The separator is left out after the last section, where nothing follows that it could divide.
void Setting::addSection(QVBoxLayout *content, const char *titleKey, bool separatorAfter,
                         void (Setting::*rows)(QVBoxLayout *))
{
    QHBoxLayout *titleRow = bareRow();
    titleRow->addSpacing(scale(kGap));
    titleRow->addWidget(makeLabel(tr(titleKey), kPrimaryText, true));
    titleRow->addStretch();
    titleRow->addSpacing(scale(kGap));
    content->addLayout(titleRow);
    content->addSpacing(scale(kGap));
    (this->*rows)(content);
    if (separatorAfter) {
        content->addSpacing(scale(kGap));
        content->addWidget(new GraphicalSpacerWidget(m_content));
    }
}

void Setting::buildGeneral(QVBoxLayout *content)
{
    // Index 0 is English and index 1 is Persian throughout the class, although the page shows
    // Persian first. Swapping them here would turn round the stored choice and the answer to the
    // question.
    m_languageRadios = {makeRadio(tr("_English")), makeRadio(tr("_Farsi"))};
    m_languageGroup = new QButtonGroup(this);
    m_languageGroup->setExclusive(true);
    m_languageGroup->addButton(m_languageRadios.at(0), EnglishLanguage);
    m_languageGroup->addButton(m_languageRadios.at(1), PersianLanguage);
    QLabel *languageLabel = makeLabel(tr("_LanguageSelect"), kPrimaryText);

    // The index of each radio is the send-key value of the preferences: aboutToOpen looks the
    // radio up by the stored number and rowValues reads it back the same way.
    m_sendKeyRadios = {makeRadio(tr("_SendbyEnter")), makeRadio(tr("_SendbyCtrlEnter"))};
    auto *sendGroup = new QButtonGroup(this);
    sendGroup->setExclusive(true);
    for (QtMaterialRadioButton *radio : qAsConst(m_sendKeyRadios)) {
        sendGroup->addButton(radio);
        connect(radio, &QAbstractButton::toggled, this, &Setting::sendKeyToggled);
    }
    QLabel *sendLabel = makeLabel(tr("_SendBy"), kPrimaryText);
    // One width for both labels, so the two radio columns line up.
    sendLabel->setFixedWidth(sendLabel->sizeHint().width());
    languageLabel->setFixedWidth(sendLabel->sizeHint().width());

    content->addLayout(choiceRow(languageLabel, {m_languageRadios.at(1), m_languageRadios.at(0)}, scale(kSmallGap)));
    content->addSpacing(2 * scale(kSmallGap));
    content->addLayout(choiceRow(sendLabel, {m_sendKeyRadios.at(0), m_sendKeyRadios.at(1)}, scale(kSmallGap)));
    // Tied to the press and not to toggled, which would also fire when the constructor or
    // changeLanguageResponse checks a radio from code.
    for (QtMaterialRadioButton *radio : qAsConst(m_languageRadios))
        connect(radio, &QtMaterialCheckable::mousepressed, this, &Setting::languageChangedClicked);
}

void Setting::buildNotifications(QVBoxLayout *content)
{
    // The toggle is passed as a reference to the member pointer, so the lambda fills the member
    // itself. It returns the whole row as a widget, which lets the preview row be hidden with its
    // label and its margins.
    const auto toggleRow = [this](const char *key, QtMaterialToggle *&toggle) {
        auto *row = new QWidget(m_content);
        QHBoxLayout *layout = indentedRow();
        row->setLayout(layout);
        layout->addWidget(makeLabel(tr(key), kPrimaryText));
        layout->addStretch();
        toggle = new QtMaterialToggle(row);
        toggle->setToggleSize(scale(kToggleSize));
        toggle->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(toggle);
        layout->addSpacing(scale(kTrailingGap));
        return row;
    };
    content->addWidget(toggleRow(QT_TR_NOOP("_NotifActive"), m_notificationsToggle));
    m_previewRow = toggleRow(QT_TR_NOOP("_ShowMessagePreview"), m_previewToggle);
    content->addWidget(m_previewRow);
    connect(m_notificationsToggle, &QAbstractButton::toggled, this, &Setting::notifActiveStateChanged);
}

void Setting::buildMultimedia(QVBoxLayout *content)
{
    QHBoxLayout *labelRow = indentedRow();
    labelRow->addWidget(makeLabel(tr("_AutomaticDownload"), kPrimaryText));
    labelRow->addStretch();
    content->addLayout(labelRow);
    content->addSpacing(scale(kGap));
    QHBoxLayout *boxes = indentedRow();
    for (const char *key : kDownloadKeys) {
        m_downloadBoxes.append(makeCheckBox(key));
        boxes->addWidget(m_downloadBoxes.last());
        boxes->addStretch();
    }
    content->addLayout(boxes);
}

void Setting::buildPrivacy(QVBoxLayout *content)
{
    m_setPasscode = makeButton(QT_TR_NOOP("_SetLocalPassword"));
    m_changePasscode = makeButton(QT_TR_NOOP("_changeLocalPassword"));
    m_disablePasscode = makeButton(QT_TR_NOOP("_DisableLocalPassword"));
    m_connectionType = makeButton(QT_TR_NOOP("_ConnectionType"));
    m_activeSessions = makeButton(QT_TR_NOOP("_ActiveSessions"));
    // The set and change buttons are never visible together, so they take the same place at the
    // start of the row; showPasscodeState chooses between them.
    QHBoxLayout *passcodeRow = indentedRow();
    passcodeRow->addWidget(m_setPasscode);
    passcodeRow->addWidget(m_changePasscode);
    passcodeRow->addStretch();
    passcodeRow->addWidget(m_disablePasscode);
    passcodeRow->addSpacing(scale(kTrailingGap));
    content->addLayout(passcodeRow);
    for (QtMaterialFlatButton *button : {m_connectionType, m_activeSessions}) {
        QHBoxLayout *row = indentedRow();
        row->addWidget(button);
        row->addStretch();
        content->addLayout(row);
    }
    connect(m_setPasscode, &QAbstractButton::clicked, this, &Setting::setPassword);
    connect(m_changePasscode, &QAbstractButton::clicked, this, &Setting::changeLocalPassword);
    connect(m_disablePasscode, &QAbstractButton::clicked, this, &Setting::disableLocalPassword);
    connect(m_connectionType, &QAbstractButton::clicked, this, &Setting::connectionTypePressed);
    connect(m_activeSessions, &QAbstractButton::clicked, this, &Setting::activeSessionsPressed);
}

void Setting::buildAppearance(QVBoxLayout *content)
{
    QList<QWidget *> fonts;
    auto *fontGroup = new QButtonGroup(this);
    fontGroup->setExclusive(true);
    for (const FontChoice &choice : kFontChoices) {
        // The indicator alone, and beside it the name in its own font as a label of its own
        // height: drawn by the radio, a name taller than the indicator lost what reaches
        // below its line.
        QtMaterialRadioButton *radio = makeRadio(QString());
        // Replaces the size makeRadio gave, as each font has an indicator size of its own.
        radio->setIconSize(scale(choice.indicator));
        auto *name = new Label(tr(choice.textKey), m_content);
        name->setObjectName(QLatin1String(kPrimaryText));
        name->setTextFormat(Qt::PlainText);
        const QString family = familyOf(choice.file);
        if (!family.isEmpty())
            name->setFont(QFont(family, scale(choice.pointSize)));
        auto *fontRow = new QWidget(m_content);
        QHBoxLayout *layout = bareRow();
        fontRow->setLayout(layout);
        layout->addWidget(radio, 0, Qt::AlignVCenter);
        layout->addSpacing(scale(kSmallGap));
        layout->addWidget(name, 0, Qt::AlignVCenter);
        layout->addStretch();
        fontGroup->addButton(radio);
        connect(radio, &QtMaterialCheckable::mousepressed, this, &Setting::chooseFontToggled);
        // A press on the name chooses as a press on the indicator does.
        connect(name, &Label::clicked, this, [this, radio] {
            radio->setChecked(true);
            chooseFontToggled();
        });
        m_fontRadios.append(radio);
        m_fontNames.append(name);
        fonts.append(fontRow);
    }
    content->addLayout(choiceRow(makeLabel(tr("_ChooseFont"), kPrimaryText), fonts, scale(kSmallGap)));
    content->addSpacing(scale(kSmallGap));

    // The interface scale block.
    QHBoxLayout *scaleTitle = indentedRow();
    scaleTitle->addWidget(makeLabel(tr("_InterfaceScale"), kPrimaryText));
    scaleTitle->addStretch();
    content->addLayout(scaleTitle);
    content->addSpacing(scale(kSmallGap));
    m_autoScale = makeCheckBox(QT_TR_NOOP("_AutoScaleStr"));
    QHBoxLayout *autoRow = indentedRow();
    autoRow->addSpacing(scale(kGap));
    autoRow->addWidget(m_autoScale);
    autoRow->addStretch();
    content->addLayout(autoRow);
    m_scaleSlider = new QSlider(Qt::Horizontal, m_content);
    // The range begins at 0, but scaleSliderValueChanged pushes a value below kScaleMinimum up to
    // it, so the handle does not rest lower.
    m_scaleSlider->setRange(0, kScaleMaximum);
    m_scaleSlider->setSingleStep(kScaleStep);
    // The scale grows the way the interface reads: the smallest factor where a line begins
    // (the left end in English, the right end in Persian).
    LanguageManager::setLayoutDirection(m_scaleSlider);
    // The theme colours the part from the smallest factor to the handle, on either side.
    m_scaleSlider->setProperty(kSliderLeftToRightProperty, m_scaleSlider->layoutDirection() == Qt::LeftToRight);
    // The handle is taller than its groove, which a negative margin allows in a Qt style sheet:
    // before scaling, a groove of 2 with 4 more above and below makes a handle 10 high, the same
    // as its width. A change to one of these numbers needs the others changed with it.
    m_scaleSlider->setStyleSheet(QStringLiteral("QSlider::groove::horizontal {height:%1px;} QSlider::handle{ width "
                                                ":%2px; margin:-%3px 0; border-radius:%4px;}")
                                     .arg(scale(2))
                                     .arg(scale(10))
                                     .arg(scale(4))
                                     .arg(scale(4)));
    m_scaleLabel = makeLabel(QString(), kPrimaryText);
    QHBoxLayout *sliderRow = indentedRow();
    sliderRow->addSpacing(scale(kGap));
    sliderRow->addWidget(m_scaleSlider, 1);
    sliderRow->addWidget(m_scaleLabel);
    sliderRow->addSpacing(scale(kSliderTrailingGap));
    content->addLayout(sliderRow);
    m_applyScale = makeButton(QT_TR_NOOP("_ApplyScaleFactor"));
    m_applyScale->hide();
    QHBoxLayout *applyRow = indentedRow();
    applyRow->addStretch();
    applyRow->addWidget(m_applyScale);
    applyRow->addSpacing(scale(kSliderTrailingGap));
    content->addLayout(applyRow);
    content->addSpacing(scale(kSmallGap));

    // The chat background and the theme.
    m_backgroundPreview = new ImageViewer(m_content);
    m_backgroundPreview->setFixedSize(scale(kPreviewSide), scale(kPreviewSide));
    m_backgroundPreview->setImageSize(QSize(scale(kPreviewSide), scale(kPreviewSide)));
    m_chooseBackground = makeButton(QT_TR_NOOP("_ChoosebackGroundPhoto"));
    m_chooseTheme = makeButton(QT_TR_NOOP("_ChooseTheme"));
    m_resetTheme = makeButton(QT_TR_NOOP("_ResetThemeToDefault"));
    m_resetTheme->hide();
    QHBoxLayout *backgroundRow = indentedRow();
    backgroundRow->addWidget(m_backgroundPreview);
    backgroundRow->addSpacing(scale(kGap));
    QVBoxLayout *buttons = bareColumn();
    for (QtMaterialFlatButton *button : {m_chooseBackground, m_chooseTheme, m_resetTheme})
        buttons->addWidget(button, 0, Qt::AlignLeading);
    buttons->addStretch();
    backgroundRow->addLayout(buttons);
    backgroundRow->addStretch();
    content->addLayout(backgroundRow);

    // Connected after all the widgets of the block exist, because the scale slots use the box, the
    // slider, its label and the apply button together.
    connect(m_autoScale, &QAbstractButton::toggled, this, &Setting::autoScaleClicked);
    connect(m_scaleSlider, &QSlider::valueChanged, this, &Setting::scaleSliderValueChanged);
    m_scaleSlider->installEventFilter(this);
    connect(m_applyScale, &QAbstractButton::clicked, this, &Setting::scaleButtomClicked);
    connect(m_chooseBackground, &QAbstractButton::clicked, this, &Setting::chooseBackgroundPressed);
    connect(m_chooseTheme, &QAbstractButton::clicked, this, &Setting::chooseThemeRoutine);
    connect(m_resetTheme, &QAbstractButton::clicked, this, &Setting::resetThemeToDefault);
}

QWidget *Setting::buildProfileHeader()
{
    auto *header = new QWidget(m_content);
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(scale(kGap), 0, scale(kGap), 0);
    row->setSpacing(scale(kGap));

    m_avatar = new IconButton(QSize(SETTING_AVATAR_SIZE, SETTING_AVATAR_SIZE), header);
    m_avatar->setHoverPixmap(QPixmap(QLatin1String(kCameraPicture)));
    m_avatar->setHoverEnabled(true);
    m_deletePicture = makeButton(QT_TR_NOOP("_DeleteProfilePic"));
    // makeButton made it a child of the scrolled content; here it moves into the header, whose
    // layout holds it.
    m_deletePicture->setParent(header);
    // Hidden explicitly, so that showing the page does not show it too. setProfileHeader shows it
    // once the record has a picture.
    m_deletePicture->hide();
    QVBoxLayout *avatarColumn = bareColumn();
    avatarColumn->addWidget(m_avatar, 0, Qt::AlignHCenter);
    avatarColumn->addSpacing(scale(kHeaderAvatarGap));
    avatarColumn->addWidget(m_deletePicture, 0, Qt::AlignHCenter);
    avatarColumn->addStretch();
    row->addLayout(avatarColumn);

    const int lineHeight = NORMAL_FONT_SIZE + 2;
    const auto lineStyle = [lineHeight](QWidget *line, const char *styleClass) {
        line->setObjectName(QLatin1String(styleClass));
        line->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
        line->setFixedHeight(lineHeight);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Mouse events pass through the text lines to the header under them, so the lines react to
        // no click.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    };
    m_nicknameLabel = new ElidedLabel(header);
    lineStyle(m_nicknameLabel, kPrimaryText);
    m_numberLabel = new QLabel(header);
    m_numberLabel->setTextFormat(Qt::PlainText);
    lineStyle(m_numberLabel, kSecondaryText);
    // A number is written left to right: aligned by its own direction it would start from
    // the line's left end, in the middle of a Persian header. It starts where the name does.
    LanguageManager::setLabelAlignment(m_numberLabel);
    m_numberLabel->setAlignment(m_numberLabel->alignment() | Qt::AlignVCenter);
    m_idLine = new FlatTextArea(header, true);
    lineStyle(m_idLine, kAccentText);
    m_idLine->hide();
    m_mottoLabel = new ElidedLabel(header);
    lineStyle(m_mottoLabel, kSecondaryText);
    m_mottoLabel->hide();
    m_editButton = makeButton(QT_TR_NOOP("_Edit"));
    m_editButton->setParent(header);

    QVBoxLayout *texts = bareColumn();
    QHBoxLayout *nameRow = bareRow();
    nameRow->addWidget(m_nicknameLabel);
    nameRow->addWidget(m_editButton);
    texts->addLayout(nameRow);
    QHBoxLayout *numberRow = bareRow();
    numberRow->addWidget(m_numberLabel);
    numberRow->addStretch();
    texts->addLayout(numberRow);
    texts->addWidget(m_idLine);
    texts->addWidget(m_mottoLabel);
    texts->addStretch();
    row->addLayout(texts, 1);

    // A child of the avatar, so it turns on top of the picture. It starts stopped:
    // selectProfileImage starts it when an upload begins, and both UploadImageFinish and
    // UploadError stop it.
    m_spinner = new WaitingSpinnerWidget(m_avatar, true, true);
    m_spinner->setObjectName(QLatin1String(kSpinnerName));
    m_spinner->setRoundness(100);
    m_spinner->setMinimumTrailOpacity(15);
    m_spinner->setTrailFadePercentage(70);
    m_spinner->setNumberOfLines(12);
    m_spinner->setLineLength(4);
    m_spinner->setLineWidth(4);
    m_spinner->setInnerRadius(8);
    m_spinner->setRevolutionsPerSecond(1);
    m_spinner->setColor(QColor(QStringLiteral("#cc3300")));
    m_spinner->stop();

    connect(m_avatar, &IconButton::clicked, this, &Setting::selectProfileImage);
    connect(m_editButton, &QAbstractButton::clicked, this, &Setting::profileEditPressed);
    connect(m_deletePicture, &QAbstractButton::clicked, this, &Setting::deleteProfilePicPressed);
    // Something to show until the profile record arrives and setProfileHeader asks for the real
    // picture.
    showDefaultAvatar();
    return header;
}

// Answers ----------------------------------------------------------------------------------

void Setting::processResponse(Command command, QVariant response)
{
    // Four of these answers belong to popups that are made on first use. When the popup does not
    // exist the answer is dropped; it does not create one. The profile answer is the exception,
    // since the header is always there.
    switch (command) {
    case CMD_GetMyProfile:
        setProfileHeader(response.value<Contact>());
        break;
    case CMD_SetProfile:
        // Without the popup no edit of its waits for the answer.
        if (m_profilePopup)
            m_profilePopup->processSetIdResult(response.toInt());
        break;
    case CMD_GetKelvaniId:
        if (m_profilePopup)
            m_profilePopup->setIdText(response.toString());
        break;
    case CMD_ActiveSessions:
        if (m_sessionsPopup)
            m_sessionsPopup->addSessions(response.value<QList<Session>>());
        break;
    case CMD_DeactivateSession:
        if (m_sessionsPopup)
            m_sessionsPopup->removeSession(response.toString());
        break;
    default:
        break;
    }
}

QtMaterialRadioButton *Setting::languageRadio(int language) const
{
    // An unknown language gives the index -1, for which QList::value returns a null pointer
    // instead of failing as at() would. Callers have to expect null.
    return m_languageRadios.value(language == EnglishLanguage ? 0 : language == PersianLanguage ? 1 : -1);
}

QtMaterialRadioButton *Setting::sendKeyRadio(int sendKey) const
{
    return m_sendKeyRadios.value(sendKey);
}

// Open and close -----------------------------------------------------------------------------

void Setting::aboutToOpen()
{
    // From here to the end the rows take the stored values without a question being put to the
    // user. That depends on the order of the steps, since checking a box or moving the slider runs
    // the same slots as a user's action.
    const MainSettings settings = Globals::mainSettings();
    m_downloadBoxes.at(PhotoBox)->setChecked(settings.autoDownloadImages());
    m_downloadBoxes.at(VideoBox)->setChecked(settings.autoDownloadVideos());
    m_downloadBoxes.at(FileBox)->setChecked(settings.autoDownloadFiles());
    m_previewToggle->setChecked(settings.notificationPreviewEnabled());
    m_notificationsToggle->setChecked(settings.notificationsEnabled());
    // Set directly as well, because toggled is not emitted when the switch already had the stored
    // state, and notifActiveStateChanged would then not run.
    m_previewRow->setVisible(m_notificationsToggle->isChecked());

    // The stored number is used as an index, so only the two known values are let through; another
    // one leaves the radios as they are.
    if (settings.sendKey() == MainSettings::SendOnEnter || settings.sendKey() == MainSettings::SendOnControlEnter)
        m_sendKeyRadios.at(settings.sendKey())->setChecked(true);

    const int factor = settings.scaleFactor();
    // Must come before the box and the slider are touched. autoScaleClicked compares with
    // m_storedScale: with the old factor still there, ticking the box for a stored 0 would bring
    // up the restart question.
    m_storedScale = factor;
    if (factor != 0) {
        // A manual factor: the box goes first, or its close would write "automatic".
        m_autoScale->setChecked(false);
        placeSliderOn(factor);
    } else {
        // The slider goes first because moving it unticks the box. Ticking the box afterwards
        // finds the slider already in place, and with a stored factor of 0 no question follows.
        placeSliderOn(autoScalePercent());
        m_autoScale->setChecked(true);
    }
    // Placing the slider may have shown the apply button through scaleSliderValueChanged, though
    // the user has changed nothing yet.
    m_applyScale->hide();

    showPasscodeState(settings.hasPasscode());

    const QString background = settings.chatBackgroundPath();
    // The theme's picture is drawn again at each opening. A picture given by its path is loaded
    // only when it differs from the one the preview already shows.
    if (background == BackgroundGallery::kThemeBackground)
        backgroundChanged(BackgroundGallery::instance()->backgroundImage());
    else if (background != m_previewShown)
        backgroundChanged(background);

    const int font = settings.font();
    // A number outside the table leaves both the radios and m_storedFont alone, since it would
    // otherwise be used as an index.
    if (font >= 0 && font < kFontCount) {
        m_fontRadios.at(font)->setChecked(true);
        m_storedFont = font;
    }

    m_resetTheme->setVisible(ThemeKeys::userThemeInUse(settings.themeState(), settings.lastThemeState()));
    // Taken last, when the rows hold the stored values: it is what aboutToClose compares with.
    // Until it exists, neither aboutToClose nor sendKeyToggled writes anything.
    m_shownRows = rowValues();
}

Setting::RowValues Setting::rowValues() const
{
    RowValues rows;
    rows.images = m_downloadBoxes.at(PhotoBox)->isChecked();
    rows.videos = m_downloadBoxes.at(VideoBox)->isChecked();
    rows.files = m_downloadBoxes.at(FileBox)->isChecked();
    rows.notifications = m_notificationsToggle->isChecked();
    rows.preview = m_previewToggle->isChecked();
    if (m_sendKeyRadios.at(MainSettings::SendOnEnter)->isChecked())
        rows.sendKey = MainSettings::SendOnEnter;
    else if (m_sendKeyRadios.at(MainSettings::SendOnControlEnter)->isChecked())
        rows.sendKey = MainSettings::SendOnControlEnter;
    else
        rows.sendKey = kNoSendKey;
    // A manual factor is taken from m_storedScale, not from the slider. If the stored factor is 0
    // and the user drags the slider but does not apply it, the box is unticked yet the row still
    // gives 0, and closing writes no change.
    rows.scaleFactor = m_autoScale->isChecked() ? 0 : m_storedScale;
    rows.font = m_storedFont;
    return rows;
}

void Setting::aboutToClose()
{
    // Hidden before its first opening ran, the page's rows hold their built-in states, not
    // the user's: written back they would wipe the stored preferences.
    if (!m_shownRows)
        return;
    // Only a row the user changed since it was shown is written, so a key that another part
    // of the program stored meanwhile keeps its value.
    struct Flag {
        // A pointer to the field and a pointer to its setter let one loop treat the flags alike. A
        // new flag needs an entry here, a line in rowValues to read it and one in aboutToOpen to
        // fill it.
        bool RowValues::*row;
        void (MainSettings::*store)(bool);
    };
    static const Flag kFlags[] = {
        {&RowValues::files, &MainSettings::setAutoDownloadFiles},
        {&RowValues::images, &MainSettings::setAutoDownloadImages},
        {&RowValues::videos, &MainSettings::setAutoDownloadVideos},
        {&RowValues::notifications, &MainSettings::setNotificationsEnabled},
        {&RowValues::preview, &MainSettings::setNotificationPreviewEnabled},
    };
    struct Number {
        int RowValues::*row;
        void (MainSettings::*store)(int);
    };
    static const Number kNumbers[] = {
        {&RowValues::scaleFactor, &MainSettings::setScaleFactor},
        {&RowValues::font, &MainSettings::setFont},
    };
    const RowValues now = rowValues();
    const RowValues &shown = *m_shownRows;
    MainSettings *settings = shared();
    for (const Flag &flag : kFlags) {
        if (now.*flag.row != shown.*flag.row)
            (settings->*flag.store)(now.*flag.row);
    }
    for (const Number &number : kNumbers) {
        if (now.*number.row != shown.*number.row)
            (settings->*number.store)(now.*number.row);
    }
    // Neither send-key radio checked leaves the stored key.
    if (now.sendKey != shown.sendKey && now.sendKey != kNoSendKey)
        settings->setSendKey(now.sendKey);
    // Replaced only after the last comparison, because shown refers to this same object. With the
    // new snapshot a second close, such as the hide that follows saveAndRestart, finds no
    // difference and writes no row twice.
    m_shownRows = now;
    // Asked for even when no row changed, so values stored directly, such as the language in
    // changeLanguageResponse, are saved by this call too.
    emit command(CMD_SaveSetting, QVariant());
}

void Setting::sendKeyToggled(bool checked)
{
    // Before the page's first opening the radios hold their built-in states, not a choice.
    if (!checked || !m_shownRows)
        return;
    // In an exclusive group a change is reported twice, by the radio going off and by the one
    // going on. The test above drops the first, so the key is read when the new radio is checked.
    const int key = rowValues().sendKey;
    if (key == kNoSendKey || key == shared()->sendKey())
        return;
    shared()->setSendKey(key);
    // The snapshot follows at once, so aboutToClose does not take the key for a pending change and
    // write it over a value stored since.
    m_shownRows->sendKey = key;
    emit command(CMD_SaveSetting, QVariant());
}

void Setting::hideEvent(QHideEvent *event)
{
    // Whatever hides the page leads to aboutToClose, so the code that closes it need not ask for
    // the save itself.
    QWidget::hideEvent(event);
    aboutToClose();
}

// Questions and restart ------------------------------------------------------------------------

void Setting::ask(const char *textKey, const QString &applicator, bool closeOnOutsideClick,
                  void (Setting::*slot)(PopUpWarning::response, const QString &))
{
    // Puts a yes-or-no question on the shared warning popup and ties the given slot to its answer.
    // The connection is unique, so a question asked again before an answer does not call the slot
    // twice. The slot takes the connection away once its own answer has come.
    PopUpWarning::showWarning(tr(textKey), applicator, false, PopUpWarning::NoYesButtons);
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, slot, Qt::UniqueConnection);
    PopupManager::showPopUp(PopUpWarning::instance(), closeOnOutsideClick);
}

void Setting::saveAndRestart()
{
    // Writes the changed rows and asks for the save before the restart is scheduled. A confirmed
    // font or scale must therefore already be in m_storedFont or m_storedScale, where rowValues
    // looks for it.
    aboutToClose();
    QTimer::singleShot(kRestartDelayMs, this, &Setting::restartApp);
}

void Setting::restartApp()
{
    RestartHook::request();
}

void Setting::languageChangedClicked()
{
    // Compares the checked radio with the stored word, so a press on the language already in use
    // asks nothing. It relies on the pressed radio being checked by the time the signal arrives.
    const QString stored = Globals::mainSettings().language();
    if (m_languageRadios.at(0)->isChecked() && stored != LanguageManager::kEnglishWord)
        m_pendingLanguage = EnglishLanguage;
    else if (m_languageRadios.at(1)->isChecked() && stored != LanguageManager::kDefaultWord)
        m_pendingLanguage = PersianLanguage;
    else
        return;
    // The only one of the page's questions that passes false for closing on a click outside it.
    ask(kLanguageChangeKey, kLanguageQuestion, false, &Setting::changeLanguageResponse);
}

void Setting::changeLanguageResponse(PopUpWarning::response rsp, const QString &applicator)
{
    if (applicator != kLanguageQuestion)
        return;
    // Taken away only after the word has matched: the answer to another question must not cost
    // this slot its own.
    disconnect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &Setting::changeLanguageResponse);
    if (rsp == PopUpWarning::Yes) {
        // The language is not among the rows that aboutToClose compares, so it has to be stored
        // here, before saveAndRestart asks for the save.
        shared()->setLanguage(m_pendingLanguage == EnglishLanguage ? LanguageManager::kEnglishWord
                                                                   : LanguageManager::kDefaultWord);
        saveAndRestart();
        return;
    }
    // The question was declined, so the radio goes back to the stored language. Any word but the
    // English one counts as Persian here.
    const bool english = shared()->language() == LanguageManager::kEnglishWord;
    m_languageRadios.at(english ? 0 : 1)->setChecked(true);
}

void Setting::chooseFontToggled()
{
    // Looks for the checked radio instead of being told which was pressed, so the press on a name
    // and the press on an indicator can share this slot. Choosing the font already in use asks
    // nothing.
    for (int font = 0; font < kFontCount; ++font) {
        if (!m_fontRadios.at(font)->isChecked())
            continue;
        if (font == m_storedFont)
            return;
        m_pendingFont = font;
        ask(kNeedsRestartKey, kFontQuestion, true, &Setting::chooseFontResponse);
        return;
    }
}

void Setting::chooseFontResponse(PopUpWarning::response rsp, const QString &applicator)
{
    if (applicator != kFontQuestion)
        return;
    disconnect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &Setting::chooseFontResponse);
    if (rsp == PopUpWarning::Yes) {
        // This is what makes the font differ from the snapshot. With font 0 shown and 2 confirmed,
        // rowValues gives 2 and aboutToClose stores it; a font only pending is never written.
        m_storedFont = m_pendingFont;
        saveAndRestart();
        return;
    }
    m_fontRadios.at(m_storedFont)->setChecked(true);
}

// Interface scale ---------------------------------------------------------------------------

bool Setting::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over the slider scrolls the page instead. Returning true keeps the event from the
    // slider, which would otherwise change the scale while the user is only scrolling past.
    if (watched == m_scaleSlider && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(m_scrollArea->viewport(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Setting::placeSliderOn(int percent)
{
    // A changed value runs scaleSliderValueChanged, which unticks the automatic box and shows the
    // apply button. Callers that want another state have to set it after this call.
    m_scaleSlider->setValue(percent);
    // Written here too, since an unchanged value emits no signal. It is read back from the slider,
    // which keeps the number within its range.
    m_scaleLabel->setText(QString::number(m_scaleSlider->value()));
}

void Setting::scaleSliderValueChanged(int value)
{
    if (value < kScaleMinimum) {
        // Setting the minimum emits valueChanged again, so the nested call unticks the box and
        // updates the label. This outer call must return without using its own value, which is too
        // low.
        m_scaleSlider->setValue(kScaleMinimum);
        return;
    }
    // Moving the slider means a manual factor. Unticking runs autoScaleClicked with false, which
    // returns at once, so the two slots do not chase each other.
    m_autoScale->setChecked(false);
    m_scaleLabel->setText(QString::number(value));
    m_applyScale->show();
}

void Setting::scaleButtomClicked()
{
    // The slider is back on the factor in use, so there is nothing to restart for.
    if (m_scaleSlider->value() == m_storedScale) {
        m_applyScale->hide();
        return;
    }
    // Kept apart from m_storedScale until the user agrees, so that closing the page with the
    // question open does not store the slider's value.
    m_pendingScale = m_scaleSlider->value();
    ask(kNeedsRestartKey, kScaleQuestion, true, &Setting::InterfaceScaleResponse);
}

void Setting::autoScaleClicked(bool s)
{
    if (!s)
        return;
    // Say the slider stands at 125 and the automatic factor is 100. Moving it to 100 runs
    // scaleSliderValueChanged, which unticks the box just ticked. The test below sees that and
    // ticks it again; the nested call finds the slider already on 100, so the box stays ticked and
    // that call asks the question. The outer call then returns, and the user is asked once.
    placeSliderOn(autoScalePercent());
    if (!m_autoScale->isChecked()) {
        // Moving the slider unticked the box; ticking it again runs this slot anew, which
        // goes on from here.
        m_autoScale->setChecked(true);
        return;
    }
    // 0 stands for the automatic scale, both here and in the preferences. When it is the stored
    // value already, ticking the box needs no restart.
    m_pendingScale = 0;
    if (m_storedScale == 0)
        return;
    ask(kNeedsRestartKey, kScaleQuestion, true, &Setting::InterfaceScaleResponse);
}

void Setting::InterfaceScaleResponse(PopUpWarning::response rsp, const QString &applicator)
{
    if (applicator != kScaleQuestion)
        return;
    disconnect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &Setting::InterfaceScaleResponse);
    if (rsp == PopUpWarning::Yes) {
        // Set before saveAndRestart, because rowValues takes a manual factor from here. For the
        // automatic scale the ticked box gives 0 by itself.
        m_storedScale = m_pendingScale;
        saveAndRestart();
        return;
    }
    // The question was declined. A stored automatic scale is ticked again, which also moves the
    // slider back through autoScaleClicked; a refused automatic scale returns to the stored
    // factor. When both factors are manual neither branch applies: the slider stays where the user
    // left it.
    if (m_storedScale == 0) {
        m_autoScale->setChecked(true);
    } else if (m_pendingScale == 0) {
        // Unticked explicitly: if the automatic factor equals the stored one, the slider does not
        // move and nothing else would untick the box.
        m_autoScale->setChecked(false);
        placeSliderOn(m_storedScale);
    }
}

// Passcode, proxy, sessions -----------------------------------------------------------------------

QSize Setting::popupSize() const
{
    // A little smaller than the page on both axes. The popups do not follow the page's size by
    // themselves, so resizeEvent uses this again.
    return QSize(width() - scale(kPopupWidthMargin), height() - scale(kPopupHeightMargin));
}

void Setting::showPasscodePopup(int mode)
{
    // The connections are made together with the popup, so opening it again does not add a second
    // one and one new passcode is stored once.
    if (!m_passcodePopup) {
        m_passcodePopup = new PasswordPopup(this);
        m_passcodePopup->hide();
        connect(m_passcodePopup, &PasswordPopup::newPassword, this, &Setting::newPasswordSet);
        // The popup saves at once after a new passcode, so the lock survives a crash.
        connect(m_passcodePopup, &PasswordPopup::command, this, &Setting::command);
    }
    m_passcodePopup->setMode(mode);
    // After setMode, which ends by fitting the popup to its content and would undo a size set
    // earlier. The popup's own maximum still limits the result.
    m_passcodePopup->resize(popupSize());
    PopupManager::showPopUp(m_passcodePopup, true);
}

void Setting::setPassword()
{
    showPasscodePopup(PasswordPopup::SetMode);
}

void Setting::changeLocalPassword()
{
    showPasscodePopup(PasswordPopup::ChangeMode);
}

void Setting::disableLocalPassword()
{
    showPasscodePopup(PasswordPopup::DisableMode);
}

void Setting::showPasscodeState(bool passcodeSet)
{
    m_setPasscode->setVisible(!passcodeSet);
    m_changePasscode->setVisible(passcodeSet);
    m_disablePasscode->setVisible(passcodeSet);
}

void Setting::newPasswordSet(QString newPassword)
{
    // The value must be stored before this slot returns: the popup emits its save request next,
    // and that save has to find the new passcode. Turning the lock off comes through here as well,
    // as the no-passcode word.
    shared()->setPassword(newPassword);
    const bool passcodeSet = newPassword != MainSettings::noPasscodeWord();
    showPasscodeState(passcodeSet);
    emit lockIconState(passcodeSet);
}

void Setting::connectionTypePressed()
{
    if (!m_proxyPopup) {
        m_proxyPopup = new ConnectionTypeWidget(this);
        m_proxyPopup->hide();
        connect(m_proxyPopup, &ConnectionTypeWidget::command, this, &Setting::command);
    }
    // Filled at each opening, not only when the popup is made, so it starts from the stored proxy.
    m_proxyPopup->showStoredProxy();
    PopupManager::showPopUp(m_proxyPopup, true);
}

void Setting::activeSessionsPressed()
{
    if (!m_sessionsPopup) {
        m_sessionsPopup = new ActiveSessionsWidget(this);
        connect(m_sessionsPopup, &ActiveSessionsWidget::command, this, &Setting::command);
        m_sessionsPopup->hide();
        // Sized only when it is made; from then on resizeEvent keeps it in step, visible or not.
        m_sessionsPopup->resize(popupSize());
    }
    // Sent at each opening, so the list is asked for anew. The answer reaches the popup through
    // processResponse, which is why the popup has to exist first.
    emit command(CMD_ActiveSessions, QVariant());
    PopupManager::showPopUp(m_sessionsPopup, true);
}

// Background and theme -------------------------------------------------------------------------------

void Setting::chooseBackgroundPressed()
{
    BackgroundGallery *gallery = BackgroundGallery::instance();
    // The gallery keeps its own width, which it may have widened to fit a row of pictures; only
    // the height follows the page.
    gallery->resize(gallery->width(), height() - kGalleryHeightMargin);
    PopupManager::showPopUp(gallery, true);
}

void Setting::showPictureFile(const QString &path)
{
    // The built-in background is a large picture: it decodes on the picture pool, so the
    // opening does not wait for it. A result the preview has moved on from is dropped.
    const QSize side(scale(kPreviewSide), scale(kPreviewSide));
    auto *watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture, so that a decode that finishes quickly is not missed. The
    // handler runs on the GUI thread, where the preview may be touched.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, path] {
        if (m_previewShown == path)
            m_backgroundPreview->imageReady(watcher->result());
        watcher->deleteLater();
    });
    // The work runs on another thread, so it takes the path and size by value and touches no
    // member. It makes a QImage, which unlike a QPixmap may be used outside the GUI thread.
    watcher->setFuture(QtConcurrent::run(PicturePool::instance(), [path, side] {
        return QImage(path).scaled(side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }));
}

void Setting::backgroundChanged(const QString &url)
{
    // Noted before the picture is requested, because showPictureFile's handler shows its result
    // only while this still names the same path.
    m_previewShown = url;
    if (url == BackgroundGallery::kDefaultBackground)
        showPictureFile(url);
    else
        m_backgroundPreview->setUrl(url);
}

void Setting::backgroundChanged(const QImage &image)
{
    // The theme's picture may change while its name stays: the next opening draws it again.
    m_previewShown.clear();
    const int side = scale(kPreviewSide);
    m_backgroundPreview->setPixmap(
        QPixmap::fromImage(image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void Setting::setThemeFileDialog(FileDialog dialog)
{
    themeFileDialog() = std::move(dialog);
}

void Setting::chooseThemeRoutine()
{
    const QString filter = tr(kThemeFilterKey).arg(QLatin1Char('*') + ThemeKeys::kThemeExtension);
    const QString caption = tr(kThemeCaption);
    // A cancelled dialog gives an empty path, and the theme in use stays.
    const QString path = themeFileDialog() ? themeFileDialog()(this, caption, QString(), filter)
                                           : InterfaceFileDialog::openFile(this, caption, QString(), filter);
    if (path.isEmpty())
        return;
    // The page says it with its own notice, which waits for the user's OK.
    if (!ThemeHandler::instance()->setUserThemeFile(path, ThemeHandler::RefusalNotice::ByCaller)) {
        PopUpWarning::showWarning(tr("_ThemeNotValid"), kThemeNotValidNotice, true, PopUpWarning::OkButton);
        return;
    }
    // Reached only when the theme was accepted, so the way back to the default is offered just
    // when there is something to reset.
    m_resetTheme->show();
}

void Setting::resetThemeToDefault()
{
    ThemeHandler::instance()->resetThemeToDefault();
    m_resetTheme->hide();
}

void Setting::notifActiveStateChanged(bool state)
{
    m_previewRow->setVisible(state);
}

// Profile header ------------------------------------------------------------------------------------

void Setting::setProfileHeader(const Contact &contact)
{
    m_nicknameLabel->setText(contact.nickname());
    // Runs of spaces and line breaks become single spaces and the ends are trimmed. A motto of
    // nothing but spaces turns empty and its line is hidden.
    const QString motto = contact.motto().simplified();
    m_mottoLabel->setVisible(!motto.isEmpty());
    m_mottoLabel->setText(motto);
    m_numberLabel->setText(contact.displayNumber().simplified());
    const QString id = contact.kelvaniId().simplified();
    m_idLine->setVisible(!id.isEmpty());
    m_idLine->setText(id.isEmpty() ? QString() : kIdPrefix + id);
    // Kept for a profile popup that is made later, which profilePopup fills from here; one that
    // exists already gets the record just below.
    m_ownRecord = contact;
    if (m_profilePopup)
        m_profilePopup->setProfileData(contact);
    m_memberId = contact.memberID();
    const QString thumbnail = contact.avatarThumbnailURL();
    // Called for an empty address too: it then drops the old request, so a picture still on its
    // way cannot replace the default avatar set below.
    requestHeaderPicture(thumbnail);
    if (thumbnail.isEmpty()) {
        showDefaultAvatar();
        m_deletePicture->hide();
        return;
    }
    m_deletePicture->show();
}

void Setting::requestHeaderPicture(const QString &thumbnailUrl)
{
    if (thumbnailUrl != m_avatarUrl || !m_avatarFile) {
        // Deleting the old request also ends its connection, so a late answer for the former
        // picture cannot reach the header.
        delete m_avatarFile;
        m_avatarFile = nullptr;
        m_avatarUrl = thumbnailUrl;
        if (thumbnailUrl.isEmpty())
            return;
        m_avatarFile = new StaticFile(this);
        connect(m_avatarFile, &StaticFile::imageReady, this, &Setting::profileImageReady);
    }
    // The same picture again is asked for again: the copy kept on disk answers it.
    m_avatarFile->requestFile(thumbnailUrl, MediaResources::kAvatarThumbnailRequest,
                              FileNamingPattern::AvatarThumbnails, false);
}

void Setting::showDefaultAvatar()
{
    m_avatar->setPixmap(AvatarDownloader::defaultAvatarPixmap(ConversationType::User, m_memberId,
                                                              QSize(SETTING_AVATAR_SIZE, SETTING_AVATAR_SIZE)));
}

int Setting::avatarSide() const
{
    // The number of device pixels for a sharp picture: a size of 80 at a ratio of 1.5 gives 120. A
    // ratio of 1 or less leaves the plain size.
    const qreal ratio = devicePixelRatioF();
    return ratio > 1 ? qRound(SETTING_AVATAR_SIZE * ratio) : SETTING_AVATAR_SIZE;
}

void Setting::showRoundPicture(const QImage &image)
{
    const QImage round = AvatarPainter::circularImage(image);
    // An image that gives no round picture clears the avatar; it does not keep the previous one.
    if (round.isNull()) {
        m_avatar->setPixmap(QPixmap());
        return;
    }
    const int side = avatarSide();
    m_avatar->setPixmap(QPixmap::fromImage(round).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Setting::profileImageReady(QImage img)
{
    showRoundPicture(img);
}

void Setting::selectProfileImage()
{
    const QString path = AvatarChoice::askForPicture(this, QString());
    if (path.isEmpty())
        return;
    const AvatarChoice choice = AvatarChoice::fromFile(path);
    if (choice.isEmpty()) {
        // Nothing readable to show or send: the picture in place stays.
        toast(tr("_AvatarUploadError"));
        return;
    }
    // The chosen picture is shown at once, before the upload has finished.
    m_avatar->setPixmap(choice.roundPreview(avatarSide()));
    // The spinner turns only if the upload really started, since the two slots given here are what
    // stop it.
    if (AvatarUpload::run(choice, this, &Setting::UploadImageFinish, &Setting::UploadError))
        m_spinner->start();
}

void Setting::UploadImageFinish(QString filePath, QString id, QString fileUrl, QString thumbnailUrl)
{
    Q_UNUSED(filePath)
    Q_UNUSED(id)
    // The confirmed record with the new picture only: an edit the profile popup has sent and
    // not yet seen accepted must not travel with it.
    Contact record = confirmedRecord();
    record.setAvatarThumbnailURL(thumbnailUrl);
    record.setAvatarURL(fileUrl);
    emit command(CMD_SetProfile, QVariant::fromValue(record));
    m_spinner->stop();
    toast(tr("_AvatarUploadSuccessFull"));
}

void Setting::UploadError(QString filePath, int errorCode, QString errorMessage)
{
    Q_UNUSED(filePath)
    Q_UNUSED(errorCode)
    Q_UNUSED(errorMessage)
    m_spinner->stop();
    toast(tr("_AvatarUploadError"));
}

void Setting::deleteProfilePicPressed()
{
    PopUpWarning::showWarning(tr("_DeleteProfilePicWarning"), kDeletePictureQuestion, false,
                              PopUpWarning::NoYesButtons);
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &Setting::deleteProfilePicResponce,
            Qt::UniqueConnection);
    PopupManager::showPopUp(PopUpWarning::instance(), true);
}

void Setting::deleteProfilePicResponce(PopUpWarning::response rsp, const QString &applicator)
{
    if (applicator != kDeletePictureQuestion)
        return;
    disconnect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &Setting::deleteProfilePicResponce);
    if (rsp != PopUpWarning::Yes)
        return;
    // The whole record is sent, not just the change, so it starts from the confirmed one with both
    // picture addresses emptied; the other fields go back as they were.
    Contact record = confirmedRecord();
    record.setAvatarThumbnailURL(QString());
    record.setAvatarURL(QString());
    emit command(CMD_SetProfile, QVariant::fromValue(record));
    // Shown without waiting for the answer to the request.
    showDefaultAvatar();
}

UserProfile *Setting::profilePopup()
{
    if (!m_profilePopup) {
        // The profile editor outlives nothing of the page's; it belongs to the page's life.
        m_profilePopup = new UserProfile(nullptr);
        m_profilePopup->hide();
        // The record may have arrived before the popup existed. Later ones are passed on by
        // setProfileHeader.
        m_profilePopup->setProfileData(m_ownRecord);
        connect(m_profilePopup, qOverload<Command, QVariant>(&UserProfile::command), this, &Setting::command);
    }
    return m_profilePopup;
}

Contact Setting::confirmedRecord() const
{
    // The popup's record follows its own accepted edits.
    return m_profilePopup ? m_profilePopup->profile() : m_ownRecord;
}

void Setting::profileEditPressed()
{
    // Made before the question, so that its answer finds the popup.
    UserProfile *popup = profilePopup();
    // The answer comes back through processResponse, which puts the id into the popup and drops it
    // when there is no popup.
    emit command(CMD_GetKelvaniId, QVariant());
    PopupManager::showPopUp(popup, true);
}

void Setting::toast(const QString &text)
{
    ToastMessage::instance()->showMessage(text);
}

// Painting and geometry ------------------------------------------------------------------------------

void Setting::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
}

void Setting::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    BackgroundGallery *gallery = BackgroundGallery::instance();
    // A hidden gallery is skipped because chooseBackgroundPressed gives it the page's height at
    // each opening.
    if (gallery->isVisible())
        gallery->resize(gallery->width(), height() - kGalleryHeightMargin);
    // Resized even while hidden, unlike the passcode popup below: activeSessionsPressed sizes it
    // only when making it, whereas showPasscodePopup sets the size at each showing.
    if (m_sessionsPopup)
        m_sessionsPopup->resize(popupSize());
    if (m_passcodePopup && m_passcodePopup->isVisible())
        m_passcodePopup->resize(popupSize());
    // The content is held to the page's width, so the rows fit themselves to it and the page has
    // only its height to scroll.
    m_content->setFixedWidth(width());
    // Last, so that the popups are placed by the sizes just given to them.
    PopupManager::rearrange();
}
