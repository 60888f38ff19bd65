/*
 * Reads the active methods through a data source made for this one call, without the repository
 * and its crash reports. Callers cannot tell a failed read from a user who has no methods.
 */
#include "features/payment_method/data/ai_payment_method_source.h"

#include "base/log.h"
#include "base/result.h"
#include "data/expense_database.h"
#include "features/payment_method/data/payment_method_data_source.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<QList<PaymentMethodEntity>> loadActivePaymentMethodsForAi() {
    QList<PaymentMethodEntity> methods;
    try {
        PaymentMethodDataSource dataSource(ExpenseDatabase::instance());
        methods = co_await dataSource.getActive();
    } catch (...) {
        log::info(u"AiPaymentMethods", QStringLiteral("load failed (무시): ") + describeException(std::current_exception()));
        methods.clear();
    }
    co_return methods;
}

}  // namespace quillet
