#pragma once

#include "Core/Time/Clock.h"

// A clock that shows whatever moment the test sets.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime moment = QDateTime(QDate(2024, 3, 1), QTime(12, 0)))
        : m_now(std::move(moment))
    {}

    QDateTime now() const override { return m_now; }
    void set(const QDateTime &moment) { m_now = moment; }
    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};
