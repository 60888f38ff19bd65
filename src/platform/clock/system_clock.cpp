/*
 * Reads the machine's time and backs timers with QTimer. A timer keeps a deadline in system time
 * and runs a single-shot QTimer towards it; each tick either arms again for the rest or emits
 * timeout.
 */
#include "platform/clock/system_clock.h"

#include <QTimer>

#include <chrono>
#include <limits>

namespace quillet {

namespace {

// QTimer holds 32-bit milliseconds (about 24 days); a longer wait re-arms
// until its deadline is reached.
class SystemTimer final : public Timer {
public:
    explicit SystemTimer(QObject* parent) : Timer(parent) {
        _timer.setSingleShot(true);
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] { onTick(); });
    }

    void start(qint64 intervalMs) override {
        _intervalMs = std::max<qint64>(0, intervalMs);
        _deadline = QDateTime::currentMSecsSinceEpoch() + _intervalMs;
        arm();
    }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    void arm() {
        const qint64 remaining = std::max<qint64>(0, _deadline - QDateTime::currentMSecsSinceEpoch());
        // A 30-day wait of 2592000000 ms is armed three times: twice for 1073741823 ms, then for
        // 444516354 ms.
        _timer.start(int(std::min<qint64>(remaining, kLongestArm)));
    }

    void onTick() {
        if (QDateTime::currentMSecsSinceEpoch() < _deadline) {
            arm();
            return;
        }
        if (!_singleShot) {
            // Counting from the old deadline keeps lateness from adding up: a 1000 ms timer that
            // ticks 30 ms late next waits 970 ms. Arming comes before the signal so that a
            // handler's stop() or start() has the last word.
            _deadline += std::max<qint64>(1, _intervalMs);
            arm();
        }
        Q_EMIT timeout();
    }

    static constexpr qint64 kLongestArm = std::numeric_limits<int>::max() / 2;
    QTimer _timer;
    qint64 _deadline = 0;
};

}  // namespace

qint64 SystemClock::nowMicrosecondsSinceEpoch() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<Timer> SystemClock::createTimer(QObject* parent) { return std::make_unique<SystemTimer>(parent); }

}  // namespace quillet
