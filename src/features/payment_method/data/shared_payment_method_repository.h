#pragma once

#include "features/payment_method/domain/payment_method_store.h"

#include "base/json.h"

#include <memory>

namespace quillet {

class BackendClient;
class Database;
class ExpenseDatabase;

// The payment methods of one shared ledger: the backend table
// `sync_shared_payment_methods` (unique group id + cloud id) holds them, the
// local mirror `shared_payment_methods` serves reads. Writes go to the
// backend first; a refused or failed write changes nothing here. List reads
// refresh the mirror first and work offline from it. Shared methods carry
// no spending target.
class SharedPaymentMethodRepository : public PaymentMethodStore {
public:
    static constexpr char kCloudTable[] = "sync_shared_payment_methods";

    SharedPaymentMethodRepository(std::shared_ptr<BackendClient> client, ExpenseDatabase& database, QString groupId);

    QCoro::Task<Result<QList<PaymentMethodEntity>>> getActive() override;
    QCoro::Task<Result<QList<PaymentMethodEntity>>> getAllIncludingDeleted() override;
    // The target passed in is ignored.
    QCoro::Task<Result<PaymentMethodEntity>> create(QString name, PaymentMethodType type, QStringList aliases,
                                                    std::optional<qint64> alertAmount, int alertStartDay) override;
    QCoro::Task<Result<PaymentMethodEntity>> update(PaymentMethodEntity method, bool clearAlertAmount) override;
    // A backend answer without a changed row (not held there, or the user
    // may not change it) is a refusal.
    QCoro::Task<Result<void>> remove(QString id) override;
    // One write per method, in order; not atomic: an error stops the loop.
    QCoro::Task<Result<void>> reorder(QStringList ids) override;
    // Count and sum read the mirror of the group's expenses only.
    QCoro::Task<Result<int>> countReferencingExpenses(QString id) override;
    QCoro::Task<Result<double>> sumForMethod(QString id, QDateTime start, QDateTime end) override;
    bool supportsAlerts() const override { return false; }

    const QString& groupId() const { return _groupId; }

private:
    QCoro::Task<Result<QList<PaymentMethodEntity>>> load(bool includeDeleted);
    QCoro::Task<void> refreshMirror(QString groupId);
    QCoro::Task<QList<PaymentMethodEntity>> readMirror(QString groupId, bool includeDeleted);
    QCoro::Task<void> upsertRemote(QString groupId, PaymentMethodEntity method);
    static void upsertLocal(Database& database, const QString& groupId, const Json& remoteRow);
    static Json toRemoteRow(const QString& groupId, const PaymentMethodEntity& method);

    std::shared_ptr<BackendClient> _client;
    ExpenseDatabase& _database;
    QString _groupId;
};

}  // namespace quillet
