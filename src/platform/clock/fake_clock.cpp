/*
 * Simulates time for timers without waiting. Each timer enters itself in the clock's list when
 * built and leaves it when destroyed; advance() repeatedly picks the earliest due timer from that
 * list, sets the time to its deadline and fires it. Handlers therefore read the time at which
 * their timer was due.
 */
#include "platform/clock/fake_clock.h"

#include <QCoreApplication>

#include <algorithm>

namespace quillet {

class FakeTimer final : public Timer {
public:
    FakeTimer(FakeClock* clock, QObject* parent) : Timer(parent), _clock(clock) { _clock->add(this); }
    ~FakeTimer() override {
        if (_clock) _clock->remove(this);
    }

    void start(qint64 intervalMs) override {
        _intervalMs = std::max<qint64>(0, intervalMs);
        _deadlineMicros = _clock->nowMicrosecondsSinceEpoch() + _intervalMs * 1000;
        _active = true;
        // Each start takes a new number, so timers with equal deadlines fire in the order they
        // were last started.
        _sequence = ++_nextSequence;
    }
    void stop() override { _active = false; }
    bool isActive() const override { return _active; }

    void fire() {
        if (_singleShot) {
            _active = false;
        } else {
            // The next deadline counts from the last one, not from now. The step of at least 1 ms
            // lets advance() come to an end with a repeating timer of interval 0.
            _deadlineMicros += std::max<qint64>(1, _intervalMs) * 1000;
        }
        Q_EMIT timeout();
    }

    FakeClock* _clock;
    qint64 _deadlineMicros = 0;
    bool _active = false;
    quint64 _sequence = 0;
    static inline quint64 _nextSequence = 0;
};

FakeClock::FakeClock(const QDateTime& start) : _nowMicros(start.toMSecsSinceEpoch() * 1000) { Clock::install(this); }

FakeClock::~FakeClock() {
    // A timer may be destroyed after its clock; without this its destructor would call remove() on
    // a dead object.
    for (auto* timer : _timers) timer->_clock = nullptr;
    Clock::install(nullptr);
}

std::unique_ptr<Timer> FakeClock::createTimer(QObject* parent) { return std::make_unique<FakeTimer>(this, parent); }

// Fires nothing and leaves the deadlines as they are; timers that became due wait for the next
// advance().
void FakeClock::setNow(const QDateTime& now) { _nowMicros = now.toMSecsSinceEpoch() * 1000; }

void FakeClock::advance(qint64 ms) {
    const qint64 target = _nowMicros + ms * 1000;
    // The search starts afresh on each pass because handlers and posted events may start, stop or
    // delete timers. With a repeating 1000 ms timer just started, advance(2500) fires at 1000 and
    // 2000, then ends at 2500 with the next deadline at 3000.
    for (;;) {
        // Posted events (queued connections, deleteLater) run before each step,
        // as the event loop would have run them while time passed.
        QCoreApplication::sendPostedEvents();
        FakeTimer* due = nullptr;
        for (auto* timer : _timers) {
            if (!timer->_active || timer->_deadlineMicros > target) continue;
            if (!due || timer->_deadlineMicros < due->_deadlineMicros ||
                (timer->_deadlineMicros == due->_deadlineMicros && timer->_sequence < due->_sequence))
                due = timer;
        }
        if (!due) break;
        // A deadline that setNow() has already jumped past must not turn the time back.
        _nowMicros = std::max(_nowMicros, due->_deadlineMicros);
        due->fire();
    }
    _nowMicros = target;
    QCoreApplication::sendPostedEvents();
}

int FakeClock::activeTimerCount() const {
    return int(std::count_if(_timers.begin(), _timers.end(), [](FakeTimer* t) { return t->_active; }));
}

void FakeClock::add(FakeTimer* timer) { _timers.push_back(timer); }

void FakeClock::remove(FakeTimer* timer) { std::erase(_timers, timer); }

}  // namespace quillet
