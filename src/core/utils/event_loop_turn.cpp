#include "core/utils/event_loop_turn.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QTimer>

namespace quillet {

QCoro::Task<void> nextEventLoopTurn() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(turn).waitForTimeout();
}

}  // namespace quillet
