#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

class QtMaterialIconButton;

// One row of the send-files dialog's list: the file's suffix in a round badge, its name and
// size, and a delete button while the pointer is over the row. Owned by the dialog's list;
// GUI thread.
class FilePreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FilePreviewWidget(QWidget *parent);

    // Remembers the path and shows its name, suffix and size (names as plain text).
    void setFileName(const QString &path);
    QString filePath() const { return m_path; }

    // The size shown for the file: the file system's, or what an open reports when that is 0.
    static qint64 fileSize(const QString &path);

signals:
    void removeFile(QString filepath);

public slots:
    void removeClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_path;
    QVBoxLayout m_outer;
    QHBoxLayout m_row;
    QLabel m_badge;
    QLabel m_name;
    QLabel m_size;
    QtMaterialIconButton *m_delete;
};
