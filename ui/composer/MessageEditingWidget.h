#pragma once

#include "composer/CustomTextEdit.h"
#include "composer/media/VoiceCapture.h"

#include <QBoxLayout>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

class CaptureSource;
class QStackedWidget;
class QtMaterialIconButton;
class RecordWidget;
class SendRecordButton;
class ShadowPainter;

// The composer bar under every chat: the message input, the send / hold-to-record button with
// its recording strip and capture, and the attach, poll and emoji buttons. It sends nothing
// itself: every action leaves as a signal for the chat window, which owns it. GUI thread.
class MessageEditingWidget : public QWidget
{
    Q_OBJECT
public:
    enum Mode { SendMode = 0, RecordMode = 1 };

    explicit MessageEditingWidget(QWidget *parent);
    // Records from `source` instead of the default microphone.
    MessageEditingWidget(QWidget *parent, std::unique_ptr<CaptureSource> source);
    ~MessageEditingWidget() override;

    // A bar stacked over the input, topmost the last added; one its owner deletes drops out.
    void addTopWidget(QWidget *widget);
    void updateHeight();
    void setInputRowVisible(bool visible);
    void showPollButton();
    void hidePollButton();
    // Takes effect at the next textChanged().
    void setForceSendState(bool force);
    int sendRecordMode() const { return m_mode; }
    void insertTag(const QString &text);
    void forwardKeyPress(QKeyEvent *event);
    void focusInput();
    void clearInput();
    void setInputText(const QString &text);
    void moveCursorToEnd();
    QString trimmedMessage() const;
    QString trimmedPlainText() const;
    bool isInputEmpty() const;

    CustomTextEdit *input() { return &m_input; }
    QtMaterialIconButton *pollButton() const { return m_pollButton; }

signals:
    void showEmojiWidget();
    void hideEmojiWidget();
    void escapePressed();
    void onUpKeyPressed();
    void sendRecordClicked();
    void inputTextChanged();
    void clipboardData(QList<QUrl> urls);
    void clipboardImageData(QPixmap image);
    void sendMessage();
    void pollBtnClicked();
    void attachBtnClicked();
    void stopRecording();
    void cancelRecording();
    void sendPushtoTalk(QString voiceFilePath, int pttDuration);
    void reArrang();
    void upKeyPressed();
    void downKeyPressed();

public slots:
    void textChanged();
    void updateForDraft();
    void sendRecordBtnPressed();
    void recordBtnReleased();
    void setResetSendRecordFlag(bool send);
    void setSendState();
    void recordFinished(const QString &filePath, int pttDuration);
    void recordingError();
    void updateTheme();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The height the input row, or the recording strip, and the bars shown over it take.
    int measuredHeight() const;
    QtMaterialIconButton *makeIconButton(const QString &iconPath);
    void setUpInput();
    void setUpButtons();
    void setUpLayout();
    void addButtonColumn(QWidget *button);
    void paintFrame();
    static void drawFrameShape(QPainter &painter, const QRect &rect);
    // Up and Down at the ends of the text leave the input to scroll the chat.
    void handleVerticalKey(const QKeyEvent *event);

    SendRecordButton *m_sendRecordButton = nullptr;
    QtMaterialIconButton *m_emojiButton = nullptr;
    QtMaterialIconButton *m_attachButton = nullptr;
    QtMaterialIconButton *m_pollButton = nullptr;
    CustomTextEdit m_input;
    int m_mode = RecordMode;
    QVBoxLayout m_frameLayout;
    QHBoxLayout m_rowLayout;
    QWidget *m_frame = nullptr;
    QString m_sendIconPath;
    const QString m_micIconPath;
    RecordWidget *m_recordWidget = nullptr;
    VoiceCapture m_voiceCapture;
    QStackedWidget *m_pages = nullptr;
    QHBoxLayout *m_outerLayout = nullptr;
    QList<QPointer<QWidget>> m_topWidgets;
    QWidget *m_rowContainer = nullptr;
    bool m_forceSend = false;
    bool m_releaseInside = true;
    // Painted by the bar under its frame: a graphics effect on the frame made Qt bring every
    // widget of the window up to date at each of its paints, and the bar floats over the
    // chat, so it was painted at every scroll step.
    std::unique_ptr<ShadowPainter> m_shadow;
};
