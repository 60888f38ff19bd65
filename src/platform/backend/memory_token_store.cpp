#include "platform/backend/memory_token_store.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<std::optional<QByteArray>> MemoryTokenStore::load() {
    // QCoro moves what co_return names, so hand out a copy of the member.
    std::optional<QByteArray> copy = _session;
    co_return copy;
}

QCoro::Task<void> MemoryTokenStore::save(QByteArray session) {
    _session = std::move(session);
    co_return;
}

QCoro::Task<void> MemoryTokenStore::clear() {
    _session.reset();
    co_return;
}

}  // namespace quillet
