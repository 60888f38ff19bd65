#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/ledger_stats_source.h"
#include "platform/state/provider.h"

#include <QLocale>

#include <functional>
#include <memory>

namespace quillet {

// The personal ledger's statistics source over the expense, income and
// income-category stores. Kept for the application's life; a change of the
// personal category list gives a new source, so everything built on it
// recomputes with the new names.
extern const Provider<LedgerStatsSource> personalLedgerStatsSourceProvider;

// How a shared ledger's statistics source is built: for the group id, with
// the name unknown categories get. The shared-ledger data installs its own;
// it watches what it needs through the Ref before its first suspension.
// Until then a group's source fails every read with a clear message.
using SharedLedgerStatsSourceFactory = std::function<QCoro::Task<std::shared_ptr<LedgerStatsSource>>(
    Ref& ref, const QString& groupId, const QString& fallbackCategoryName)>;
extern const ValueProvider<SharedLedgerStatsSourceFactory> sharedLedgerStatsSourceFactoryProvider;

// The statistics source of a ledger: the personal source, or for a group a
// new shared source on every data version (so its caches start empty).
// Released when unwatched.
extern const FutureFamilyProvider<std::shared_ptr<LedgerStatsSource>, LedgerRef> ledgerStatsSourceProvider;

// Rebuilds `self` each time the personal category list changes: the list is
// a notifier, not a value the container compares, so watching it alone
// would not notice a rename.
void rebuildOnCategoryListChange(Ref& ref, const ProviderBase& self);

// "Other" for English, "その他" for Japanese, "기타" for any other language.
QString sharedLedgerFallbackCategoryName(const QLocale& locale);

}  // namespace quillet
