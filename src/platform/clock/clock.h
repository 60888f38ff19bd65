#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// A timer made by the clock: the system clock backs it with QTimer, the fake
// clock fires it when a test advances time.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setSingleShot(bool singleShot) { _singleShot = singleShot; }
    bool isSingleShot() const { return _singleShot; }

    virtual void start(qint64 intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    qint64 interval() const { return _intervalMs; }

Q_SIGNALS:
    void timeout();

protected:
    bool _singleShot = false;
    qint64 _intervalMs = 0;
};

// The one source of "now" and of product timers. No product code reads the
// system time or starts a raw QTimer, so tests can fix the day and skip the
// waits.
class Clock {
public:
    virtual ~Clock() = default;

    virtual qint64 nowMicrosecondsSinceEpoch() const = 0;
    virtual std::unique_ptr<Timer> createTimer(QObject* parent = nullptr) = 0;

    qint64 nowMillisecondsSinceEpoch() const { return nowMicrosecondsSinceEpoch() / 1000; }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMillisecondsSinceEpoch()); }
    QDate today() const { return now().date(); }

    // The clock in force: the system clock unless a test installed another.
    static Clock& current();
    static void install(Clock* clock);  // nullptr restores the system clock
    // The machine's own clock, whatever is installed: for waits on things
    // outside the program (another connection's lock), which pass in real time.
    static Clock& system();
};

// Suspends the awaiting coroutine for the given time on the current clock.
QCoro::Task<void> delay(qint64 ms);
// The same on the given clock.
QCoro::Task<void> delay(Clock& clock, qint64 ms);

// Calls `action` once after the given time, unless `context` is gone by then.
void singleShot(qint64 ms, QObject* context, std::function<void()> action);

}  // namespace quillet
