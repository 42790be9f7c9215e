// Repaints of the sign-in form pages: each page, in the wizard's 720 x 480 window with the
// theme's style sheet, is repainted 1,000 times (median of the runs). Prints the time per
// paint, its ratio to the aim, and for comparison what reading the background picture at
// every paint alone costs.
#include "kit/ThemeHandler.h"
#include "signin/EnterActivationCode.h"
#include "signin/EnterMobileNumber.h"

#include <QApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kPaints = 1000;
constexpr int kRuns = 5;
constexpr double kAimMsPerPaint = 2.0;

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds per repaint of the widget, median of the runs.
double msPerRepaint(QWidget *widget)
{
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kPaints; ++i)
            widget->repaint();
        runs.push_back(double(timer.nsecsElapsed()) / 1e6 / kPaints);
    }
    return medianOf(runs);
}

// The picture decoded from the resources and drawn at every paint, as without a cache
// (QPixmap's own loading would find it in the pixmap cache).
class UncachedBackground : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPixmap picture = QPixmap::fromImage(QImage(SignInFormPage::kBackgroundPath));
        painter.drawPixmap(QRectF(0, 0, width(), height()), picture, QRectF());
    }
};

template<class Page>
double measurePage(const QString &css)
{
    QWidget window;
    window.setFixedSize(720, 480);
    window.setStyleSheet(css);
    auto *page = new Page(&window);
    page->setGeometry(0, 0, 720, 480);
    window.show();
    QApplication::processEvents();
    return msPerRepaint(page);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString css = ThemeHandler::instance()->styleSheet();
    QTextStream out(stdout);
    const auto report = [&out](const char *what, double ms) {
        out << what << ": " << QString::number(ms, 'f', 3) << " ms per paint (aim " << kAimMsPerPaint
            << " ms, ratio " << QString::number(ms / kAimMsPerPaint, 'f', 3) << ")\n";
    };
    report("mobile-number page", measurePage<EnterMobileNumber>(css));
    report("activation-code page", measurePage<EnterActivationCode>(css));

    UncachedBackground uncached;
    uncached.setFixedSize(720, 480);
    uncached.show();
    QApplication::processEvents();
    out << "background read at every paint, alone: " << QString::number(msPerRepaint(&uncached), 'f', 3)
        << " ms per paint\n";
    return 0;
}
