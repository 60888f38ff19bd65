/*
 * Shares one asynchronous open among the coroutines that ask for a connection. A caller gets the
 * open connection at once, waits on the pending open, or publishes a new one and runs it. Whether
 * `_pending` is still the same object tells a finishing open if the slot is still its own.
 */
#include "core/database/connection_slot.h"

#include "core/database/database.h"
#include "core/database/pending_open.h"
#include "base/result.h"

#include <qcoro/qcorosignal.h>

namespace quillet {

ConnectionSlot::ConnectionSlot() = default;
ConnectionSlot::~ConnectionSlot() = default;

QCoro::Task<std::shared_ptr<Database>> ConnectionSlot::get(Opener opener,
                                                           std::function<void(const QString&)> onFailure) {
    if (_database && _database->isOpen()) {
        // A copy: returning the member itself would move it out of the slot.
        std::shared_ptr<Database> open = _database;
        co_return open;
    }
    // The settled open must go too, or the branch below would hand out its closed connection
    // again.
    if (_database) {
        _database.reset();
        _pending.reset();
    }
    if (_pending) {
        auto pending = _pending;  // keeps the handle alive while this caller waits
        if (!pending->isSettled()) co_await qCoro(pending.get(), &PendingOpen::settled);
        co_return pending->outcome();
    }

    auto pending = std::make_shared<PendingOpen>();
    _pending = pending;
    std::exception_ptr failure;
    try {
        auto database = co_await opener();
        // reset() may have run during the await; the result then still reaches this caller and the
        // waiters, but is not stored.
        if (_pending == pending) _database = database;
        pending->succeed(database);
        co_return database;
    } catch (...) {
        failure = std::current_exception();
    }
    if (onFailure) onFailure(describeException(failure));
    if (_pending == pending) {
        _pending.reset();
        _database.reset();
    }
    pending->fail(failure);
    std::rethrow_exception(failure);
}

std::shared_ptr<Database> ConnectionSlot::current() const {
    return _database && _database->isOpen() ? _database : nullptr;
}

void ConnectionSlot::reset() {
    _database.reset();
    _pending.reset();
}

}  // namespace quillet
