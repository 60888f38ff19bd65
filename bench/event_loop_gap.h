#pragma once
// The longest gap between the ticks of a 16 ms timer on this thread: how
// long the event loop was kept from running (above 50 ms a person sees the
// window stutter).

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace quillet::bench {

class EventLoopGap {
public:
    EventLoopGap() {
        _frame.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_frame, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed();
            _longest = std::max(_longest, now - _lastTick);
            _lastTick = now;
        });
    }
    void start() {
        _clock.start();
        _lastTick = 0;
        _longest = 0;
        _frame.start(16);
    }
    void stop() { _frame.stop(); }
    // stop, counting the stretch since the last tick too: work that ends
    // without giving the loop back is otherwise never seen as a gap.
    void stopCountingTheLastStretch() {
        _longest = std::max(_longest, _clock.nsecsElapsed() - _lastTick);
        stop();
    }
    double longestGapMs() const { return _longest / 1e6; }
    double elapsedMs() const { return _clock.nsecsElapsed() / 1e6; }

private:
    QTimer _frame;
    QElapsedTimer _clock;
    qint64 _lastTick = 0;
    qint64 _longest = 0;
};

}  // namespace quillet::bench
