#pragma once

#include "platform/clock/clock.h"

#include <QDateTime>

#include <vector>

namespace quillet {

class FakeTimer;

// A clock for tests: time stands still until advance() moves it, and every
// timer due on the way fires in deadline order. Installs itself while it lives.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    ~FakeClock() override;

    qint64 nowMicrosecondsSinceEpoch() const override { return _nowMicros; }
    std::unique_ptr<Timer> createTimer(QObject* parent = nullptr) override;

    void setNow(const QDateTime& now);
    // Moves time forward, firing each due timer at its own deadline.
    void advance(qint64 ms);
    int activeTimerCount() const;

private:
    friend class FakeTimer;
    void add(FakeTimer* timer);
    void remove(FakeTimer* timer);

    qint64 _nowMicros = 0;
    std::vector<FakeTimer*> _timers;
};

}  // namespace quillet
