/*
 * Asks the repository to seed a group's categories, then has the group's category providers load
 * again if any came back. A failed result and a thrown exception both end in the log, so the
 * awaiting caller sees a normal completion either way.
 */
#include "features/shared_ledger/presentation/shared_ledger_category_seeding.h"

#include "base/log.h"
#include "data/default_categories.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
const QString kCategorySeedingLogTag = QStringLiteral("SharedLedger");
const QString kCategorySeedingFailed = QStringLiteral("카테고리 시드 실패: ");
}  // namespace

// The strings are taken by value because a coroutine keeps its own copies across the wait. The
// container is only referenced, so it must outlive the task.
QCoro::Task<void> ensureSharedLedgerCategorySeeds(ProviderContainer& container, QString groupId, QString languageCode) {
    try {
        const QList<DefaultCategory> seeds = DefaultCategories::expenseCategories(languageCode);
        const std::optional<QString> userId = signedInAccountUserId(container);
        const std::shared_ptr<SharedCategoryRepository> repository = container.read(sharedCategoryRepositoryProvider);
        const Result<QList<SharedCategory>> seeded = co_await repository->ensureSeedCategories(userId, groupId, seeds, true);
        if (seeded.isFailure()) {
            log::warning(kCategorySeedingLogTag, kCategorySeedingFailed + seeded.message());
            co_return;
        }
        // An empty list leaves both providers as they are.
        if (seeded.value().isEmpty()) co_return;
        container.invalidate(sharedCategoriesProvider(groupId));
        container.invalidate(sharedCategoriesRemoteProvider(groupId));
    } catch (const std::exception& error) {
        log::warning(kCategorySeedingLogTag, kCategorySeedingFailed + messageOf(error));
    } catch (...) {
        // Something thrown that is no std::exception carries no message to read.
        log::warning(kCategorySeedingLogTag, kCategorySeedingFailed + QStringLiteral("unknown error"));
    }
}

}  // namespace quillet
