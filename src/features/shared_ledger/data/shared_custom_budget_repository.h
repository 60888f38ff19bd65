#pragma once

#include "base/json_fwd.h"
#include "base/result.h"
#include "features/budget/domain/budget_mode.h"
#include "features/budget/domain/custom_budget_entity.h"
#include "features/budget/domain/custom_budget_history_entity.h"
#include "features/budget/domain/custom_budget_status_entity.h"
#include "platform/state/provider.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;
class Database;
class ExpenseDatabase;
class SharedExpenseRepository;

// A shared group's custom budgets and their settings history: the backend
// tables `sync_shared_custom_budgets` and `sync_shared_custom_budget_history`
// first, mirrored into `shared_custom_budgets` and
// `shared_custom_budget_history`. Reads refresh the mirror, then answer from
// it; writes reach the mirror only after the backend took them. Nothing
// throws: every call answers a Result with an English text.
class SharedCustomBudgetRepository {
public:
    SharedCustomBudgetRepository(ExpenseDatabase& database, std::shared_ptr<BackendClient> client);
    virtual ~SharedCustomBudgetRepository() = default;

    // The group's live budgets, oldest first; rows the backend no longer
    // lists are hidden in the mirror.
    virtual QCoro::Task<Result<QList<CustomBudgetEntity>>> getBudgets(QString groupId);
    // One budget's live history rows by effective day.
    virtual QCoro::Task<Result<QList<CustomBudgetHistoryEntity>>> getHistories(QString customBudgetId, QString groupId);
    // An empty id gets a new UUID; a given one overwrites that backend row.
    // Writes one history row from the start day.
    virtual QCoro::Task<Result<CustomBudgetEntity>> createBudget(CustomBudgetEntity budget, QString groupId);
    // A changed schedule restarts the history at the new start day; changed
    // values add one row from the day the apply mode names; a rename, a new
    // icon or a reordered category list add none.
    virtual QCoro::Task<Result<CustomBudgetEntity>> updateBudget(CustomBudgetEntity budget, CustomBudgetApplyMode mode,
                                                                 QString groupId);
    // A soft delete on both sides; the history rows stay.
    virtual QCoro::Task<Result<void>> deleteBudget(QString customBudgetId, QString groupId);

    // "YYYY-MM-DD" of the value's local calendar day.
    static QString dateString(const QDateTime& value);

private:
    BackendClient& remote() const;
    QCoro::Task<std::vector<Json>> loadRemoteBudgets(QString groupId);
    QCoro::Task<std::vector<Json>> loadRemoteHistories(QString customBudgetId, QString groupId);
    static void replaceLocalBudgets(Database& database, const QString& groupId, const std::vector<Json>& rows);
    static void replaceLocalHistories(Database& database, const QString& customBudgetId, const QString& groupId,
                                      const std::vector<Json>& rows);
    QCoro::Task<void> upsertRemoteBudget(const CustomBudgetEntity& budget, const QString& groupId);
    static void upsertLocalBudget(Database& database, const CustomBudgetEntity& budget, const QString& groupId);
    QCoro::Task<void> appendHistory(CustomBudgetEntity budget, QDateTime effectiveFrom, QString groupId);
    QCoro::Task<void> softDeleteAllHistories(QString customBudgetId, QString groupId);

    ExpenseDatabase& _database;
    std::shared_ptr<BackendClient> _client;
};

// One repository over the application's database and backend client.
extern const Provider<SharedCustomBudgetRepository> sharedCustomBudgetRepositoryProvider;

// The statuses now of the group's budgets that have a current period, oldest
// budget first: one budget read, one expense read from the earliest start
// any budget needs, one history read per budget. The first failing read
// ends it with its text.
QCoro::Task<Result<QList<CustomBudgetStatusEntity>>> loadSharedCustomBudgetStatuses(
    std::shared_ptr<SharedExpenseRepository> expenses, QString groupId, std::shared_ptr<SharedCustomBudgetRepository> budgets);

// A group's budgets and their statuses for screens that watch a group;
// released when nobody watches; a Failure is raised with its text.
extern const FutureFamilyProvider<QList<CustomBudgetEntity>, QString> sharedCustomBudgetsProvider;
extern const FutureFamilyProvider<QList<CustomBudgetStatusEntity>, QString> sharedCustomBudgetStatusesProvider;

}  // namespace quillet
