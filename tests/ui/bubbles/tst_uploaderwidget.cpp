#include "bubbles/UploaderWidget.h"

#include <QtTest>

class tst_UploaderWidget : public QObject
{
    Q_OBJECT

private slots:
    void keepsOnlyTheLastRequest();
};

// Pins the request a message widget keeps for its upload: empty until given, then a copy of
// the last one set, which later changes of the caller's value do not reach.
void tst_UploaderWidget::keepsOnlyTheLastRequest()
{
    UploaderWidget widget(nullptr);
    QVERIFY(widget.uploadRequest().isEmpty());
    QCOMPARE(widget.uploadRequest().fileType(), 0);
    QCOMPARE(QString::fromLatin1(widget.metaObject()->className()), QStringLiteral("UploaderWidget"));

    UploadRequest first;
    first.setFilePath(QStringLiteral("/tmp/first.png"));
    first.setCategory(UploadCategory::Private);
    UploadRequest second;
    second.setFilePath(QStringLiteral("/tmp/second.mp4"));
    second.setCategory(UploadCategory::Channel);
    second.setSessionType(UploadSessionType::Normal);
    widget.setUploadRequest(first);
    widget.setUploadRequest(second);
    second.setFilePath(QStringLiteral("/tmp/changed"));

    QCOMPARE(widget.uploadRequest().filePath(), QStringLiteral("/tmp/second.mp4"));
    QCOMPARE(widget.uploadRequest().category(), UploadCategory::Channel);
    QCOMPARE(widget.uploadRequest().sessionType(), UploadSessionType::Normal);
}

QTEST_MAIN(tst_UploaderWidget)
#include "tst_uploaderwidget.moc"
