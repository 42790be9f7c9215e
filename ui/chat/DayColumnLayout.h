#pragma once

#include <QVBoxLayout>

// A day's column of bubbles that counts what may change the day's size: each time it is told
// its content changed (a bubble in or out, grown, shrunk, restyled) and each time it is laid
// out (which follows a new minimum). The board's layout measures again only the days whose
// count moved since it last measured them, so that one day changing costs the measuring of one
// day, however many are loaded. Owned by its day; GUI thread.
class DayColumnLayout : public QVBoxLayout
{
public:
    explicit DayColumnLayout(QWidget *day);

    // Grows at every change that may give the day another size.
    quint64 changes() const { return m_changes; }

    void invalidate() override;
    void setGeometry(const QRect &rect) override;

private:
    quint64 m_changes = 0;
};
