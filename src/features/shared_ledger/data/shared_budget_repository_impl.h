/*
 * Declares the repository that reads and writes a group's basic budget through coroutines that
 * return a Result. Both kinds of save go through activeRemoteBudgetForSave, writeBudget and
 * afterRemoteCommit in that order, while clearBudget runs its own sequence. The private load and
 * upsert helpers throw on errors, and the public methods turn those exceptions into failures.
 */
#pragma once

#include "base/json_fwd.h"
#include "features/shared_ledger/domain/shared_budget_repository.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace quillet {

class BackendClient;
class Database;
class ExpenseDatabase;

// The shared basic budget over `sync_shared_budgets` and
// `sync_shared_budget_history`, mirrored into `shared_budgets` and
// `shared_budget_history`.
class SharedBudgetRepositoryImpl : public SharedBudgetRepository {
public:
    // The database is held by reference and must outlive the repository and any call still
    // running. A null client is accepted and only matters once the backend is needed.
    SharedBudgetRepositoryImpl(ExpenseDatabase& database, std::shared_ptr<BackendClient> client);

    // Pass refreshRemote to skip the mirror row and take the backend's state, including its
    // removal.
    QCoro::Task<Result<SharedBudget>> getBudget(QString groupId, bool refreshRemote = false) override;
    // An empty optional means no settings by the end of that day. Income and fixed expenses are
    // not part of the history.
    QCoro::Task<Result<std::optional<SharedBudget>>> getBudgetAtDate(QString groupId, QDate date) override;
    QCoro::Task<Result<QList<SharedBudgetSettingsRecord>>> getBudgetSettingsHistoryAsc(QString groupId) override;
    QCoro::Task<Result<SharedBudget>> saveMonthlyBudget(QString groupId, qint64 monthlyBudget, int startDay,
                                                        bool useLastDayOfMonth,
                                                        std::optional<QSet<QString>> includedCategoryIds) override;
    // cumulative becomes the rollover flag, and the monthly total is derived from the seed and the
    // current cycle's length.
    QCoro::Task<Result<SharedBudget>> saveDailyBudget(QString groupId, qint64 dailySeedAmount, bool cumulative,
                                                      int startDay, bool useLastDayOfMonth,
                                                      std::optional<QSet<QString>> includedCategoryIds) override;
    QCoro::Task<Result<SharedBudget>> clearBudget(QString groupId) override;

    // The newest live history row (a missing or unreadable time counts as
    // the epoch); none when every row is deleted.
    static std::optional<Json> latestHistory(const std::vector<Json>& rows);
    // The settings a history row holds, for the group.
    static SharedBudget budgetFromHistory(const QString& groupId, const Json& row);

private:
    QCoro::Task<std::optional<Json>> loadRemoteBudget(QString groupId);
    QCoro::Task<std::vector<Json>> loadRemoteHistories(QString groupId, QDateTime upTo);
    // The active backend row, mirrored; "Shared budget not found" without one.
    QCoro::Task<Result<SharedBudget>> activeRemoteBudgetForSave(QString groupId);
    QCoro::Task<Result<SharedBudget>> writeBudget(SharedBudget budget, QString failureAction);
    // With clearing set, the total is sent as null instead of budget.monthlyBudget.
    QCoro::Task<void> upsertRemoteBudget(SharedBudget budget, bool clearing = false);
    QCoro::Task<void> saveHistory(SharedBudget budget);
    // Does not throw: it logs what goes wrong.
    QCoro::Task<void> afterRemoteCommit(SharedBudget budget);

    void markLocalBudgetDeleted(Database& db, const QString& groupId) const;
    void upsertLocalBudget(Database& db, const SharedBudget& budget) const;
    void upsertLocalHistory(Database& db, const Json& row) const;
    void hideLocalHistoriesNewerThanRemoteSnapshot(Database& db, const QDate& date, const QString& groupId,
                                                   const std::vector<Json>& rows) const;
    // Throws an Error when no client was given.
    BackendClient& client() const;

    ExpenseDatabase& _database;
    std::shared_ptr<BackendClient> _client;
};

}  // namespace quillet
