#pragma once

#include "base/result.h"
#include "models/payment_method_entity.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The payment methods of one ledger. Lists come in `sort_order`, then
// `created_at` order. Nothing throws: every error is a Failure whose text
// the screens show as it is.
class PaymentMethodStore {
public:
    virtual ~PaymentMethodStore() = default;

    virtual QCoro::Task<Result<QList<PaymentMethodEntity>>> getActive() = 0;
    virtual QCoro::Task<Result<QList<PaymentMethodEntity>>> getAllIncludingDeleted() = 0;
    virtual QCoro::Task<Result<PaymentMethodEntity>> create(QString name, PaymentMethodType type, QStringList aliases,
                                                            std::optional<qint64> alertAmount, int alertStartDay) = 0;
    virtual QCoro::Task<Result<PaymentMethodEntity>> update(PaymentMethodEntity method, bool clearAlertAmount) = 0;
    // A soft delete: expenses keep the id.
    virtual QCoro::Task<Result<void>> remove(QString id) = 0;
    virtual QCoro::Task<Result<void>> reorder(QStringList ids) = 0;
    // Live expenses that carry the method.
    virtual QCoro::Task<Result<int>> countReferencingExpenses(QString id) = 0;
    // Their amounts from `start` to `end`, both included.
    virtual QCoro::Task<Result<double>> sumForMethod(QString id, QDateTime start, QDateTime end) = 0;
    // Whether the store keeps spending targets.
    virtual bool supportsAlerts() const = 0;
};

}  // namespace quillet
