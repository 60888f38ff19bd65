/*
 * Shares one running or finished lookup per ledger by handing out copies of the same future. The
 * entry is stored before loading starts, so callers that arrive meanwhile join it. A failure
 * removes the entry but still completes the future.
 */
#include "features/expense_image/data/expense_attachment_list_cache.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "base/result.h"

#include <QPromise>

namespace quillet {

ExpenseAttachmentListCache& ExpenseAttachmentListCache::instance() {
    static ExpenseAttachmentListCache cache;
    return cache;
}

QString ExpenseAttachmentListCache::ledgerKey(const std::optional<QString>& groupId) {
    return groupId && !groupId->isEmpty() ? *groupId : QStringLiteral("__personal__");
}

QFuture<ExpenseAttachmentsByExpense> ExpenseAttachmentListCache::forVersion(int version,
                                                                           const std::optional<QString>& groupId,
                                                                           const Loader& loader) {
    const QString key = ledgerKey(groupId);
    // With version 5 kept, a request for 4 or 5 gets that lookup, while 6 starts a new one.
    if (auto kept = _entries.constFind(key); kept != _entries.constEnd() && kept->version >= version)
        return kept->lookup;
    auto promise = std::make_shared<QPromise<ExpenseAttachmentsByExpense>>();
    promise->start();
    QFuture<ExpenseAttachmentsByExpense> lookup = promise->future();
    // Must come before the loader starts: the coroutine runs at once, and a loader that fails
    // without suspending has to find the entry to remove it.
    _entries.insert(key, Entry{version, lookup});
    ++_started;
    // Everything is passed as a parameter because the coroutine keeps its parameters, while
    // captures would die with the temporary lambda.
    fireAndForget([](Loader load, std::shared_ptr<QPromise<ExpenseAttachmentsByExpense>> done, QString ledger,
                     int asked) -> QCoro::Task<void> {
        ExpenseAttachmentsByExpense found;
        std::exception_ptr failure;
        try {
            found = co_await load();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            log::warning(u"ExpenseAttachment", QStringLiteral("photo memo lookup failed: ") + describeException(failure));
            ExpenseAttachmentListCache& cache = instance();
            // A newer lookup may have replaced this one: if version 5 fails after 6 was stored,
            // the entry for 6 stays.
            if (auto entry = cache._entries.constFind(ledger); entry != cache._entries.constEnd() && entry->version == asked)
                cache._entries.remove(ledger);
        }
        // Reached after a failure too, with the map still empty, so those waiting on the future
        // are released.
        done->addResult(std::move(found));
        done->finish();
    }(loader, promise, key, version), QStringLiteral("ExpenseAttachment"));
    return lookup;
}

void ExpenseAttachmentListCache::clear() {
    _entries.clear();
    _started = 0;
}

}  // namespace quillet
