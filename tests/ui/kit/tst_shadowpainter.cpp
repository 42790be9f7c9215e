#include "kit/ShadowPainter.h"
#include "support/WidgetPixels.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>

#include <memory>

namespace {

constexpr qreal kBlur = 5;
constexpr int kCorner = 15;
constexpr int kRoom = 20;
const QColor kShadow(0, 0, 0, 0x26);
const QString kOpaqueFrame = QStringLiteral("QFrame { background: #ffffff; border-radius: 15px; "
                                            "border-bottom-left-radius: 5px; }");
const QString kTranslucentFrame = QStringLiteral("QFrame { background: #b3527ea5; border-radius: 15px; "
                                                 "border-bottom-right-radius: 5px; }");

// A frame on a ground with room around it, its shadow painted either by Qt's drop-shadow
// effect on the frame or by the ground through a ShadowPainter, as a bubble paints it.
class Ground : public QWidget
{
public:
    Ground(const QSize &frameSize, const QString &frameStyle, const QPointF &offset, bool effect)
    {
        resize(frameSize + QSize(2 * kRoom, 2 * kRoom));
        m_frame = new QFrame(this);
        m_frame->setStyleSheet(frameStyle);
        m_frame->setGeometry(QRect(QPoint(kRoom, kRoom), frameSize));
        if (effect) {
            auto *shadow = new QGraphicsDropShadowEffect(m_frame);
            shadow->setOffset(offset);
            shadow->setBlurRadius(kBlur);
            shadow->setColor(kShadow);
            m_frame->setGraphicsEffect(shadow);
        } else {
            m_shadow = std::make_unique<ShadowPainter>(offset, kBlur, kShadow, kCorner);
        }
        m_key = frameStyle;
    }

    QFrame *frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_shadow)
            return;
        QPainter painter(this);
        m_shadow->paint(painter, m_frame->geometry(), m_key, [this](QPainter &shape, const QRect &rect) {
            QStyleOption option;
            option.initFrom(m_frame);
            option.rect = rect;
            m_frame->style()->drawPrimitive(QStyle::PE_Widget, &option, &shape, m_frame);
        });
    }

private:
    QFrame *m_frame = nullptr;
    std::unique_ptr<ShadowPainter> m_shadow;
    QString m_key;
};

// The largest difference in any channel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = qMax(largest, qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                         qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q)))));
        }
    }
    return largest;
}

} // namespace

class tst_ShadowPainter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void looksAsTheEffect_data();
    void looksAsTheEffect();
    void largerShapesShareTheirPieces();
};

void tst_ShadowPainter::init()
{
    ShadowPainter::clearCache();
}

// The painted shadow is the effect's own, pixel for pixel within one level of rounding, at sizes
// under the made pieces (painted whole) and over them (the nine pieces stretched), with the
// bubbles' offsets and a translucent (selected) frame, whose shadow is lighter.
void tst_ShadowPainter::looksAsTheEffect_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("frameStyle");
    QTest::addColumn<QPointF>("offset");

    const QPointF bubble(0.5, 0.5);
    QTest::newRow("small, painted whole") << QSize(40, 30) << kOpaqueFrame << bubble;
    QTest::newRow("one line of text, odd stretch") << QSize(220, 41) << kOpaqueFrame << bubble;
    QTest::newRow("wide, odd width") << QSize(301, 120) << kOpaqueFrame << bubble;
    QTest::newRow("tall, even height") << QSize(90, 240) << kOpaqueFrame << bubble;
    QTest::newRow("call notice, no offset") << QSize(180, 70) << kOpaqueFrame << QPointF(0, 0);
    QTest::newRow("selected, translucent") << QSize(250, 90) << kTranslucentFrame << bubble;
}

void tst_ShadowPainter::looksAsTheEffect()
{
    QFETCH(QSize, size);
    QFETCH(QString, frameStyle);
    QFETCH(QPointF, offset);

    Ground withEffect(size, frameStyle, offset, true);
    Ground painted(size, frameStyle, offset, false);
    const QImage expected = WidgetPixels::render(withEffect);
    const QImage actual = WidgetPixels::render(painted);
    QCOMPARE(actual.size(), expected.size());
    // The shadow is really there: a pixel just below the frame is darkened.
    const QPoint below(kRoom + size.width() / 2, kRoom + size.height() + 1);
    QVERIFY2(qAlpha(actual.pixel(below)) > 0, "no shadow under the frame");
    const int difference = largestDifference(actual, expected);
    QVERIFY2(difference <= 1, qPrintable(QStringLiteral("differs by %1").arg(difference)));
}

// Every shape larger than the made pieces in both directions reuses them: a chat of many
// bubble sizes makes few shadows.
void tst_ShadowPainter::largerShapesShareTheirPieces()
{
    for (const QSize &size : {QSize(200, 100), QSize(320, 180), QSize(120, 400)}) {
        Ground painted(size, kOpaqueFrame, QPointF(0.5, 0.5), false);
        WidgetPixels::render(painted);
    }
    QCOMPARE(ShadowPainter::cachedCount(), 1);
    Ground small(QSize(40, 30), kOpaqueFrame, QPointF(0.5, 0.5), false);
    WidgetPixels::render(small);
    QCOMPARE(ShadowPainter::cachedCount(), 2);
}

QTEST_MAIN(tst_ShadowPainter)
#include "tst_shadowpainter.moc"
