#pragma once

#include "model/command/Command.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>

// The chat background's keeper: applies the user's choice or the theme's own picture,
// remembers in the preferences what to return to when a theme lets go of the background,
// and tells the content panel what to draw. The picture grid the user chooses from grows
// on this object. One process-wide instance, created on first use; GUI thread.
class BackgroundGallery : public QObject
{
    Q_OBJECT
public:
    static BackgroundGallery *instance();

    // A copy of the theme's picture; null until a theme hands one over.
    QImage backgroundImage() const { return m_themeImage; }

    static const QString kDefaultBackground;
    static const QString kThemeBackground;
    static const QString kNoBackground;

signals:
    void backgroundChanged(const QString &path);
    void setBackgroundSignal(const QImage &image);
    void command(Command command, QVariant request = QVariant());

public slots:
    // Applies a chosen picture (its id or URL); empty or the default path gives the default.
    void backgroundSelect(const QString &imageID);
    // Shows the theme's picture in place of the user's choice.
    void activateThemeBackground();
    // Remembers what is shown before a theme takes over.
    void saveCurrentBackground();
    // Gives the background back after a theme: what saveCurrentBackground remembered.
    void loadLastBackground();
    // The same after the user reset the theme.
    void restoreAfterThemeReset();
    // Keeps the theme's picture for the rest of the run.
    void setBackgroundTheme(const QImage &img);

private:
    BackgroundGallery();
    void saveSettings();

    QImage m_themeImage;
};
