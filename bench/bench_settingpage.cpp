// The settings page opening: the first time the page is built, shown, filled from the
// preferences and painted; then ten times more the page is hidden (which writes the rows back
// and asks for the save) and shown, filled and painted again, as each switch to the settings
// tab does. Prints each opening's time (the first with its processor time, which a busy
// machine does not stretch). Aim: under 100 ms the first time, under 20 ms after.
#include "BenchSupport.h"
#include "appearance/Setting.h"
#include "kit/CustomLineEdit.h"
#include "kit/ElidedLabel.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/entity/Contact.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kReopenings = 10;
constexpr double kFirstAimMs = 100.0;
constexpr double kAgainAimMs = 20.0;

// Milliseconds since the timer last started.
double sinceMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    const QTemporaryDir data;
    useOwnDataFolder(data);
    QApplication application(argc, argv);
    // What the program has made before the page: the theme, the language and the interface
    // font, which the side panel's header and lists load before the page is built.
    ThemeHandler::instance();
    LanguageManager::instance()->initLanguage();
    Fonts::getFont(NORMAL_FONT_SIZE, false);
    Fonts::getFont(NORMAL_FONT_SIZE, true);
    {
        // The kit's text, field and button machinery, which the side panel's header, search
        // field and list entries start before the page exists.
        QWidget before;
        ElidedLabel label(&before);
        label.setText(QStringLiteral("Sara"));
        CustomLineEdit field(QStringLiteral("search"), &before);
        QtMaterialFlatButton button(QStringLiteral("ok"), &before);
    }
    QWidget window;
    window.resize(420, 900);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    QCoreApplication::processEvents();
    Contact own(QStringLiteral("u_self"), QStringLiteral("989121234567"), QString(), QString());
    own.setNickname(QStringLiteral("Sara"));
    own.setMotto(QStringLiteral("Out of office"));
    own.setKelvaniId(QStringLiteral("sara_k"));

    QTextStream out(stdout);
    QElapsedTimer timer;
    const double cpuStart = processCpuSeconds();
    timer.start();
    auto *page = new Setting(&window);
    layout->addWidget(page);
    page->setProfileHeader(own);
    page->show();
    page->aboutToOpen();
    page->repaint();
    const double first = sinceMs(timer);
    const double firstCpu = (processCpuSeconds() - cpuStart) * 1000;
    out << QStringLiteral("first opening: %1 ms, %4 ms of processor time (aim under %2 ms, ratio %3)\n")
               .arg(first, 0, 'f', 1)
               .arg(kFirstAimMs)
               .arg(first / kFirstAimMs, 0, 'f', 2)
               .arg(firstCpu, 0, 'f', 1);

    double worst = 0;
    for (int opening = 1; opening <= kReopenings; ++opening) {
        page->hide();
        QCoreApplication::processEvents();
        timer.restart();
        page->show();
        page->aboutToOpen();
        page->repaint();
        const double ms = sinceMs(timer);
        worst = std::max(worst, ms);
        out << QStringLiteral("opening %1: %2 ms\n").arg(opening + 1).arg(ms, 0, 'f', 1);
    }
    out << QStringLiteral("later openings, worst: %1 ms (aim under %2 ms, ratio %3) %4\n")
               .arg(worst, 0, 'f', 1)
               .arg(kAgainAimMs)
               .arg(worst / kAgainAimMs, 0, 'f', 2)
               .arg(first < kFirstAimMs && worst < kAgainAimMs ? QStringLiteral("within the aims")
                                                               : QStringLiteral("OUTSIDE the aims"));
    delete page;
    return 0;
}
