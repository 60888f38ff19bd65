#pragma once

#include "base/result.h"
#include "data/default_categories.h"
#include "features/shared_ledger/domain/shared_income.h"
#include "platform/state/provider.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// Reads and writes the incomes of shared ledgers: writes go to the backend
// first, then to the local mirror; reads that must be current pull the
// backend's rows into the mirror and answer from it. Write failures carry the
// shared-ledger write-failure text (a refusal for lack of rights is marked
// "not_authorized"). A move between ledgers uses it as its shared side.
class SharedIncomeRepository {
public:
    virtual ~SharedIncomeRepository() = default;
    // The group's live incomes from `startDate`'s day through `endDate`'s day
    // (either open), newest first, after a pull of that window.
    virtual QCoro::Task<Result<QList<SharedIncome>>> getIncomes(QString groupId, std::optional<QDate> startDate = std::nullopt,
                                                                std::optional<QDate> endDate = std::nullopt) = 0;
    // The live row, refreshed from the backend; none when it is gone there or here.
    virtual QCoro::Task<Result<std::optional<SharedIncome>>> getById(QString groupId, qint64 localId) = 0;
    // The group's live row with that cloud id, mirrored from the backend when
    // it is not here yet; none when it does not exist or is deleted.
    virtual QCoro::Task<Result<std::optional<SharedIncome>>> getByCloudId(QString cloudId, QString groupId) = 0;
    // Creates or edits the row (an edit has a local id or a cloud id); the local id.
    virtual QCoro::Task<Result<qint64>> saveIncome(SharedIncome income) = 0;
    // Writes a moved-in income under its fixed cloud id, whether or not the
    // backend holds that row already, so a retried move writes the same row.
    virtual QCoro::Task<Result<qint64>> saveMovedIncome(SharedIncome income) = 0;
    // Soft-deletes the live row remotely and locally ("Shared income not found" without one).
    virtual QCoro::Task<Result<void>> deleteIncome(QString groupId, qint64 localId) = 0;
    // Up to five distinct sources of the group's live incomes that match
    // "%query%", most recently used first; empty for a blank group or query.
    virtual QCoro::Task<QStringList> suggestSources(QString groupId, QString query) = 0;
    // Whether the backend holds a live income of the group.
    virtual QCoro::Task<Result<bool>> hasAnyIncome(QString groupId) = 0;
    // The date of the group's first live income on the backend, in local time.
    virtual QCoro::Task<Result<std::optional<QDateTime>>> getEarliestIncomeDate(QString groupId) = 0;
    // Live mirrored incomes of the group in the category.
    virtual QCoro::Task<Result<int>> countByCategoryId(QString categoryId, QString groupId) = 0;
};

// The income categories of shared ledgers. Every change refreshes the
// group's mirror first, so that its checks see the other members' changes.
class SharedIncomeCategoryRepository {
public:
    virtual ~SharedIncomeCategoryRepository() = default;
    // The group's live categories by sort order; pulled first unless told not to.
    virtual QCoro::Task<Result<QList<SharedIncomeCategory>>> getCategories(QString groupId, bool refreshRemote = true) = 0;
    // The group's live income categories, refreshed from the backend; a group
    // that never had any gets the seeds first when the user may manage it.
    virtual QCoro::Task<Result<QList<SharedIncomeCategory>>> ensureSeedCategories(std::optional<QString> userId, QString groupId,
                                                                                 QList<DefaultCategory> seeds) = 0;
    // A new category after the others; refuses a blank, too long or used name.
    virtual QCoro::Task<Result<SharedIncomeCategory>> addCategory(QString groupId, QString name) = 0;
    virtual QCoro::Task<Result<SharedIncomeCategory>> renameCategory(QString categoryId, QString groupId, QString newName) = 0;
    // Soft delete; incomes keep the category's id.
    virtual QCoro::Task<Result<void>> deleteCategory(QString categoryId, QString groupId) = 0;
    // Id to name of every mirrored category of the group, deleted ones too
    // (errors propagate).
    virtual QCoro::Task<QHash<QString, QString>> getCategoryNamesIncludingDeleted(QString groupId) = 0;
};

// What a caller without a repository gets: every call fails clearly.
class UnavailableSharedIncomeRepository : public SharedIncomeRepository {
public:
    static Failure unavailable() { return Failure(QStringLiteral("Shared ledgers are not available")); }
    QCoro::Task<Result<QList<SharedIncome>>> getIncomes(QString, std::optional<QDate>, std::optional<QDate>) override {
        co_return unavailable();
    }
    QCoro::Task<Result<std::optional<SharedIncome>>> getById(QString, qint64) override { co_return unavailable(); }
    QCoro::Task<Result<std::optional<SharedIncome>>> getByCloudId(QString, QString) override { co_return unavailable(); }
    QCoro::Task<Result<qint64>> saveIncome(SharedIncome) override { co_return unavailable(); }
    QCoro::Task<Result<qint64>> saveMovedIncome(SharedIncome) override { co_return unavailable(); }
    QCoro::Task<Result<void>> deleteIncome(QString, qint64) override { co_return unavailable(); }
    QCoro::Task<QStringList> suggestSources(QString, QString) override { co_return QStringList(); }
    QCoro::Task<Result<bool>> hasAnyIncome(QString) override { co_return unavailable(); }
    QCoro::Task<Result<std::optional<QDateTime>>> getEarliestIncomeDate(QString) override { co_return unavailable(); }
    QCoro::Task<Result<int>> countByCategoryId(QString, QString) override { co_return unavailable(); }
};

class UnavailableSharedIncomeCategoryRepository : public SharedIncomeCategoryRepository {
public:
    QCoro::Task<Result<QList<SharedIncomeCategory>>> getCategories(QString, bool) override {
        co_return UnavailableSharedIncomeRepository::unavailable();
    }
    QCoro::Task<Result<QList<SharedIncomeCategory>>> ensureSeedCategories(std::optional<QString>, QString,
                                                                         QList<DefaultCategory>) override {
        co_return UnavailableSharedIncomeRepository::unavailable();
    }
    QCoro::Task<Result<SharedIncomeCategory>> addCategory(QString, QString) override {
        co_return UnavailableSharedIncomeRepository::unavailable();
    }
    QCoro::Task<Result<SharedIncomeCategory>> renameCategory(QString, QString, QString) override {
        co_return UnavailableSharedIncomeRepository::unavailable();
    }
    QCoro::Task<Result<void>> deleteCategory(QString, QString) override { co_return UnavailableSharedIncomeRepository::unavailable(); }
    QCoro::Task<QHash<QString, QString>> getCategoryNamesIncludingDeleted(QString) override { co_return {}; }
};

// One repository over the application's database, kept while the container lives.
extern const Provider<SharedIncomeRepository> sharedIncomeRepositoryProvider;
extern const Provider<SharedIncomeCategoryRepository> sharedIncomeCategoryRepositoryProvider;

// A group's live income categories after a refresh; fails with the
// repository's message. Released when unwatched; income-category changes
// invalidate the group's entry.
extern const FutureFamilyProvider<QList<SharedIncomeCategory>, QString> sharedIncomeCategoriesRemoteProvider;

}  // namespace quillet
