/*
 * Tallies conflicts per table between the begin and end of a cycle, then logs and emits them as
 * one batch. Beginning clears leftovers, and a cycle without conflicts ends silently.
 */
#include "features/sync/domain/conflict_detector.h"

#include "base/log.h"
#include "platform/clock/clock.h"

#include <QStringList>

namespace quillet {

ConflictDetector& ConflictDetector::instance() {
    // Never deleted, so it stays usable during static destruction.
    static ConflictDetector* detector = new ConflictDetector();
    return *detector;
}

void ConflictDetector::beginSyncCycle() {
    _total = 0;
    _counts.clear();
    _inCycle = true;
}

void ConflictDetector::recordConflict(const QString& table) {
    ++_total;
    _counts[table] += 1;
}

void ConflictDetector::endSyncCycle() {
    // A second end, or one without a begin, does nothing.
    if (!_inCycle) return;
    _inCycle = false;
    if (_total == 0) return;
    QStringList parts;
    for (auto it = _counts.cbegin(); it != _counts.cend(); ++it) parts.append(QStringLiteral("%1: %2").arg(it.key()).arg(it.value()));
    log::info(u"ConflictDetector", QStringLiteral("Sync cycle ended with %1 conflicts: {%2}").arg(_total).arg(parts.join(QStringLiteral(", "))));
    emit conflictBatches(ConflictBatch{_counts, Clock::current().now()});
    _total = 0;
    _counts.clear();
}

}  // namespace quillet
