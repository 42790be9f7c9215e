#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLabel;
class QTranslator;
class QWidget;

// The interface language: installs the translation that the preference "_language" names
// (Persian, right to left, unless it is "english") and tells widgets which language and
// writing direction hold. One process-wide instance, created on first use; GUI thread.
class LanguageManager : public QObject
{
    Q_OBJECT
public:
    enum Language { Persian = 0, English = 1 };

    // The stored "_language" words: the reset value (Persian) and English.
    static const QString kDefaultWord;
    static const QString kEnglishWord;

    static LanguageManager *instance();

    // Replaces the manager's translator by the one of the stored language, so exactly one
    // of its translators is installed. A catalogue that fails to load leaves the keys shown.
    void initLanguage();
    int language() const { return m_language; }
    int appLanguage() const { return m_language; }

    // Right to left for Persian, left to right for English.
    static void setLayoutDirection(QWidget *widget);
    // Absolute right for Persian, absolute left for English.
    static void setLabelAlignment(QLabel *label);
    // The arrow a back button shows in a row of this direction: pointing left in English,
    // mirrored to point right in Persian.
    static QString backArrowIcon(Qt::LayoutDirection direction);

private:
    LanguageManager();
    ~LanguageManager() override;

    std::unique_ptr<QTranslator> m_translator;
    int m_language = Persian;
};
