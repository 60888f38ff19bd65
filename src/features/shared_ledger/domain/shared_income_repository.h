#pragma once

#include "base/result.h"
#include "data/default_categories.h"
#include "features/shared_ledger/domain/shared_income.h"
#include "platform/state/provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// Reads and writes the incomes of shared ledgers: writes go to the backend
// first, then to the local mirror. Write failures carry the shared-ledger
// write-failure text (a refusal for lack of rights is marked "not_authorized").
// A move between ledgers uses it as its shared side.
class SharedIncomeRepository {
public:
    virtual ~SharedIncomeRepository() = default;
    // The live row, refreshed from the backend; none when it is gone there or here.
    virtual QCoro::Task<Result<std::optional<SharedIncome>>> getById(QString groupId, qint64 localId) = 0;
    // The group's live row with that cloud id, mirrored from the backend when
    // it is not here yet; none when it does not exist or is deleted.
    virtual QCoro::Task<Result<std::optional<SharedIncome>>> getByCloudId(QString cloudId, QString groupId) = 0;
    // Creates or edits the row (an edit has a local id or a cloud id); the local id.
    virtual QCoro::Task<Result<qint64>> saveIncome(SharedIncome income) = 0;
    // Stores a moved-in income as a new row, keyed by group and cloud id, so a
    // retried move writes the same row; the new local id.
    virtual QCoro::Task<Result<qint64>> saveMovedIncome(SharedIncome income) = 0;
    // Soft-deletes the live row remotely and locally ("Shared income not found" without one).
    virtual QCoro::Task<Result<void>> deleteIncome(QString groupId, qint64 localId) = 0;
    // Up to five distinct sources of the group's live incomes that hold the
    // query, most recently used first; empty for a blank group or query.
    virtual QCoro::Task<QStringList> suggestSources(QString groupId, QString query) = 0;
};

// The income categories of shared ledgers.
class SharedIncomeCategoryRepository {
public:
    virtual ~SharedIncomeCategoryRepository() = default;
    // The group's live income categories, refreshed from the backend; a group
    // that has none at all gets the seeds first when the user may manage it.
    virtual QCoro::Task<Result<QList<SharedIncomeCategory>>> ensureSeedCategories(std::optional<QString> userId, QString groupId,
                                                                                 QList<DefaultCategory> seeds) = 0;
    // A new category after the others; refuses a blank, too long or used name.
    virtual QCoro::Task<Result<SharedIncomeCategory>> addCategory(QString groupId, QString name) = 0;
};

// Until the shared-ledger data is in place nothing can be read from or
// written to a shared ledger, as with the shared expenses.
class UnavailableSharedIncomeRepository : public SharedIncomeRepository {
public:
    static Failure unavailable() { return Failure(QStringLiteral("Shared ledgers are not available")); }
    QCoro::Task<Result<std::optional<SharedIncome>>> getById(QString, qint64) override { co_return unavailable(); }
    QCoro::Task<Result<std::optional<SharedIncome>>> getByCloudId(QString, QString) override { co_return unavailable(); }
    QCoro::Task<Result<qint64>> saveIncome(SharedIncome) override { co_return unavailable(); }
    QCoro::Task<Result<qint64>> saveMovedIncome(SharedIncome) override { co_return unavailable(); }
    QCoro::Task<Result<void>> deleteIncome(QString, qint64) override { co_return unavailable(); }
    QCoro::Task<QStringList> suggestSources(QString, QString) override { co_return QStringList(); }
};

class UnavailableSharedIncomeCategoryRepository : public SharedIncomeCategoryRepository {
public:
    QCoro::Task<Result<QList<SharedIncomeCategory>>> ensureSeedCategories(std::optional<QString>, QString,
                                                                         QList<DefaultCategory>) override {
        co_return UnavailableSharedIncomeRepository::unavailable();
    }
    QCoro::Task<Result<SharedIncomeCategory>> addCategory(QString, QString) override {
        co_return UnavailableSharedIncomeRepository::unavailable();
    }
};

inline const Provider<SharedIncomeRepository> sharedIncomeRepositoryProvider{
    [](Ref&) -> std::shared_ptr<SharedIncomeRepository> { return std::make_shared<UnavailableSharedIncomeRepository>(); },
    QStringLiteral("sharedIncomeRepositoryProvider")};

inline const Provider<SharedIncomeCategoryRepository> sharedIncomeCategoryRepositoryProvider{
    [](Ref&) -> std::shared_ptr<SharedIncomeCategoryRepository> {
        return std::make_shared<UnavailableSharedIncomeCategoryRepository>();
    },
    QStringLiteral("sharedIncomeCategoryRepositoryProvider")};

}  // namespace quillet
