#pragma once

#include "base/json_fwd.h"
#include "base/result.h"
#include "data/default_categories.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_category_expense_counter.h"
#include "platform/state/provider.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;
class Database;
class Row;
class ExpenseDatabase;
struct SharedCategoryBudgetHistoryValues;

// A shared group's expense categories: the backend table
// `sync_shared_categories` first, then the local mirror `shared_categories`,
// which is the only cache. Reads may seed the localized defaults into a
// group that never had a category. Nothing throws: every call answers a Result.
class SharedCategoryRepository {
public:
    static constexpr int kMaxNameLength = 20;  // UTF-16 units, after trimming

    // No counter: the live rows of the local expense mirror are counted.
    SharedCategoryRepository(ExpenseDatabase& database, std::shared_ptr<BackendClient> client,
                             std::shared_ptr<SharedCategoryExpenseCounter> counter = nullptr);

    // The group's live categories, the default one first.
    QCoro::Task<Result<QList<SharedCategory>>> getCategories(QString groupId, bool refreshRemote = false);
    // Writes the seeds once into a group that never had a category, when the
    // user may manage it; a refusal of the backend ends it as a Success.
    QCoro::Task<Result<QList<SharedCategory>>> ensureSeedCategories(std::optional<QString> userId, QString groupId,
                                                                    QList<DefaultCategory> seeds,
                                                                    bool refreshRemoteFirst = true);

    QCoro::Task<Result<SharedCategory>> addCategory(QString emoji, QString groupId, QString name);
    QCoro::Task<Result<SharedCategory>> updateCategory(QString categoryId, QString emoji, QString groupId, QString name);
    QCoro::Task<Result<QList<SharedCategory>>> reorderCategories(QString groupId, QStringList categoryIds);
    QCoro::Task<Result<void>> deleteCategory(QString categoryId, QString groupId);
    QCoro::Task<Result<void>> deleteCategoryMovingExpenses(QString categoryId, QString groupId, QString moveToCategoryId);
    QCoro::Task<Result<int>> countLinkedExpenses(QString categoryId, QString groupId);

    // None or 0 removes the budget; every call appends one history row.
    QCoro::Task<Result<SharedCategory>> updateCategoryBudget(std::optional<qint64> amount, QString categoryId,
                                                             QString groupId);
    // Category key → the budget in force at the end of `date` (none: removed
    // by then); categories without history up to that day are left out.
    QCoro::Task<Result<QHash<QString, std::optional<qint64>>>> getCategoryBudgetsAtDate(QDate date, QString groupId);

    // The newest row per category wins; equal times keep the first seen.
    // Rows come newest first and are skipped when deleted or key-less.
    static QHash<QString, std::optional<qint64>> categoryBudgetsFromRemoteHistories(const std::vector<Json>& rows);
    // The ids in the order they are written when a group is seeded: "other" first.
    static QList<DefaultCategory> seedOrder(QList<DefaultCategory> seeds);

private:
    QCoro::Task<std::vector<SharedCategory>> loadRemoteCategories(QString groupId);
    QList<SharedCategory> localCategories(Database& db, const QString& groupId) const;
    QCoro::Task<void> refreshRemoteCategoriesIntoLocal(QString groupId);
    void hideLocalCategoriesMissingFromRemoteSnapshot(Database& db, const QString& groupId,
                                                      const std::vector<SharedCategory>& snapshot) const;
    QCoro::Task<void> upsertRemote(Json row);
    void upsertLocal(Database& db, const SharedCategory& category) const;
    QCoro::Task<QList<SharedCategory>> refreshedLiveCategories(QString groupId);
    QCoro::Task<Result<QList<SharedCategory>>> seedDefaultsIfNeverSeeded(QString groupId);
    bool canManage(Database& db, const std::optional<QString>& userId, const QString& groupId) const;
    std::optional<QString> currentUserIdSafe() const;
    QCoro::Task<Result<void>> softDelete(SharedCategory category, QString groupId);

    QCoro::Task<std::vector<Json>> loadRemoteCategoryBudgetHistories(QString groupId, Instant endOfDay);
    QCoro::Task<void> saveCategoryBudgetHistory(SharedCategory category, Instant changedAt);
    static Row localCategoryBudgetHistoryRow(const Json& history);
    void upsertLocalCategoryBudgetHistory(Database& db, const Json& history) const;
    static QHash<QString, std::optional<qint64>> categoryBudgetsFromHistories(
        const std::vector<SharedCategoryBudgetHistoryValues>& histories);

    ExpenseDatabase& _database;
    std::shared_ptr<BackendClient> _client;
    std::shared_ptr<SharedCategoryExpenseCounter> _counter;
};

// One repository over the application's database and backend client.
extern const Provider<SharedCategoryRepository> sharedCategoryRepositoryProvider;
// A group's categories from the mirror (the backend when it is empty); fails
// with the Failure's text.
extern const FutureFamilyProvider<QList<SharedCategory>, QString> sharedCategoriesProvider;
// The body of the refreshing family: the backend first, then the mirror.
QCoro::Task<QList<SharedCategory>> loadSharedCategoriesRefreshed(Ref& ref, const QString& groupId);

}  // namespace quillet
