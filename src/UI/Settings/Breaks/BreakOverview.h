#pragma once

#include "Core/Breaks/BreakStats.h"
#include "UI/Kit/ColorScheme.h"

#include <QDateTime>
#include <QWidget>

class QAbstractButton;
class QLabel;

// The Today card of the Breaks page: the balance ring, today's numbers, the
// streak and the week's dots, over the status line and Try a Break.
class BreakOverview final : public QWidget
{
    Q_OBJECT

public:
    explicit BreakOverview(QWidget *parent = nullptr);

    void setStats(const BreakStats &stats, int everyMinutes, const QDateTime &now);
    void setStatus(const QString &status);
    void setColorScheme(ColorScheme scheme);

    // "1 day", "0 days".
    static QString streakText(int streak);
    const QString &status() const { return m_status; }
    QAbstractButton *tryButton() const { return m_try; }
    QSize sizeHint() const override;

signals:
    void tryBreak();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BreakStats m_stats;
    int m_every = 20;
    QDateTime m_now;
    QString m_status;
    ColorScheme m_scheme = ColorScheme::Dark;
    QLabel *m_statusLabel;
    QAbstractButton *m_try;
};
