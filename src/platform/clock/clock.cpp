/*
 * Holds the pointer that decides which clock is in force and builds one-time waits on the timers
 * that clock makes. Both kinds of wait pick their clock when called, so installing another clock
 * later does not move a wait already running.
 */
#include "platform/clock/clock.h"

#include "platform/clock/system_clock.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
Clock* installedClock = nullptr;
}

Clock& Clock::current() { return installedClock ? *installedClock : system(); }

Clock& Clock::system() {
    static SystemClock systemClock;
    return systemClock;
}

void Clock::install(Clock* clock) { installedClock = clock; }

QCoro::Task<void> delay(qint64 ms) { return delay(Clock::current(), ms); }

QCoro::Task<void> delay(Clock& clock, qint64 ms) {
    auto timer = clock.createTimer();
    timer->setSingleShot(true);
    timer->start(ms);
    co_await qCoro(timer.get(), &Timer::timeout);
}

void singleShot(qint64 ms, QObject* context, std::function<void()> action) {
    // The timer has no owner from here on: it deletes itself after firing or when the context is
    // destroyed.
    auto* timer = Clock::current().createTimer().release();
    timer->setSingleShot(true);
    QPointer<QObject> guard(context);
    // The guard is null both for a destroyed context and for none given; hadContext tells them
    // apart, so a call without a context still runs its action.
    QObject::connect(timer, &Timer::timeout, timer, [timer, guard, action = std::move(action), hadContext = context != nullptr] {
        timer->deleteLater();
        if (hadContext && !guard) return;
        action();
    });
    if (context) QObject::connect(context, &QObject::destroyed, timer, [timer] { timer->stop(); timer->deleteLater(); });
    timer->start(ms);
}

}  // namespace quillet
