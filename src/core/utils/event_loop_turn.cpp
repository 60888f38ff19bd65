/*
 * Yields by awaiting a zero-length single-shot timer, so the coroutine resumes from the event
 * loop.
 */
#include "core/utils/event_loop_turn.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QTimer>

#include <coroutine>

namespace quillet {

QCoro::Task<void> nextEventLoopTurn() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(turn).waitForTimeout();
}

QCoro::Task<void> nextEventLoopTurnWhileAlive(std::weak_ptr<const void> owner) {
    co_await nextEventLoopTurn();
    // Nothing here resumes this suspension, so the awaiting caller does not reach its next line.
    if (owner.expired()) co_await std::suspend_always{};
}

}  // namespace quillet
