#pragma once

#include "base/result.h"
#include "base/shared_task.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// The key of a range's load: the start's and the end's milliseconds since
// the epoch, joined by a hyphen.
inline QString sharedRangeKey(const QDateTime& start, const QDateTime& end) {
    return QString::number(start.toMSecsSinceEpoch()) + QLatin1Char('-') + QString::number(end.toMSecsSinceEpoch());
}

// The cached backend loads of a shared ledger's read sources. A load is
// stored before it is awaited, so callers that arrive while it runs share
// the one pull; a failed load is forgotten once it has answered its waiters
// (unless a newer load already took its place), so the next call tries
// again. `startLoad` is called at once, before the first wait.
template <typename T, typename StartLoad>
QCoro::Task<Result<T>> awaitCachedLoad(QHash<QString, SharedTask<Result<T>>>& cache, QString key, StartLoad startLoad) {
    auto cached = cache.constFind(key);
    if (cached == cache.constEnd()) cached = cache.insert(key, SharedTask<Result<T>>(startLoad()));
    const SharedTask<Result<T>> load = *cached;
    Result<T> result = co_await load;
    if (result.isFailure()) {
        const auto now = cache.constFind(key);
        if (now != cache.constEnd() && *now == load) cache.remove(key);
    }
    co_return result;
}

// The same for a source's one load of a kind (its categories, its current budget).
template <typename T, typename StartLoad>
QCoro::Task<Result<T>> awaitHeldLoad(std::optional<SharedTask<Result<T>>>& held, StartLoad startLoad) {
    if (!held) held.emplace(startLoad());
    const SharedTask<Result<T>> load = *held;
    Result<T> result = co_await load;
    if (result.isFailure() && held && *held == load) held.reset();
    co_return result;
}

// A call whose task holds the object it is made on (a repository, a source):
// a cached load may outlive the source that started it.
template <typename Owner, typename Call>
auto keepingAlive(std::shared_ptr<Owner> owner, Call call) -> decltype(call(*owner)) {
    auto result = co_await call(*owner);
    co_return result;
}

}  // namespace quillet
