#pragma once

#include "models/payment_method_entity.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ExpenseDatabase;

// The personal table `payment_methods` on the shared connection. Every write
// stamps `updated_at`, marks the row dirty and hands it to the database's
// push target without waiting, so a push lost with the process is sent by
// the next synchronisation. Database errors reach the caller.
class PaymentMethodDataSource {
public:
    explicit PaymentMethodDataSource(ExpenseDatabase& database) : _database(database) {}

    QCoro::Task<QList<PaymentMethodEntity>> getActive();
    QCoro::Task<QList<PaymentMethodEntity>> getAllIncludingDeleted();
    // A plain insert: an id already present fails.
    QCoro::Task<void> insert(PaymentMethodEntity method);
    // The number of rows changed; a method that is not here is neither
    // written nor pushed (it would come back at the next pull otherwise).
    QCoro::Task<int> update(PaymentMethodEntity method);
    // A soft delete; an already deleted method keeps its first deletion
    // time. The deletion is pushed either way.
    QCoro::Task<void> softDelete(QString id);
    // Positions from 0 in list order, in one transaction; unknown ids keep
    // their position empty. The rows are pushed after the commit.
    QCoro::Task<void> reorder(QStringList ids);
    QCoro::Task<int> countReferencingExpenses(QString id);
    // Live expenses of the method from `start` to `end`, both ends included.
    QCoro::Task<double> sumForMethod(QString id, QDateTime start, QDateTime end);

private:
    QCoro::Task<QList<PaymentMethodEntity>> read(QString sql);

    ExpenseDatabase& _database;
};

}  // namespace quillet
