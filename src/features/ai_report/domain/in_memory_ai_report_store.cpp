/*
 * Keeps narratives in an in-memory hash: neither coroutine suspends, a miss reads as nullopt, and
 * a second write for a key replaces the first entry.
 */
#include "features/ai_report/domain/in_memory_ai_report_store.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<std::optional<CachedAiReport>> InMemoryAiReportStore::read(AiReportKey key) const {
    const auto found = _entries.constFind(key);
    if (found == _entries.constEnd()) co_return std::nullopt;
    co_return *found;
}

QCoro::Task<void> InMemoryAiReportStore::write(AiReportKey key, AiReportEntity report) {
    _entries.insert(key, CachedAiReport{std::move(report)});
    co_return;
}

}  // namespace quillet
