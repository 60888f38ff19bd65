#include "platform/backend/memory_token_store.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<std::optional<QByteArray>> MemoryTokenStore::load() { co_return _session; }

QCoro::Task<void> MemoryTokenStore::save(QByteArray session) {
    _session = std::move(session);
    co_return;
}

QCoro::Task<void> MemoryTokenStore::clear() {
    _session.reset();
    co_return;
}

}  // namespace quillet
