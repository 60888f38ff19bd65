/*
 * Puts a Result in front of the data source's conversion, so callers get a failure message instead
 * of an exception, and provides the service with a store context taken from the container.
 */
#include "features/income/data/entry_type_conversion_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<Result<qint64>> EntryTypeConversionService::convertIncomeToExpense(Expense expense, QString incomeId) {
    // The wait is inside the try, so errors thrown after the coroutine resumes are caught as well.
    try {
        const qint64 id = co_await _dataSource.convertIncomeToExpense(std::move(expense), std::move(incomeId));
        co_return Success<qint64>{id};
    } catch (...) {
        co_return Failure(describeException(std::current_exception()));
    }
}

const Provider<EntryTypeConversionService> entryTypeConversionServiceProvider{
    [](Ref& ref) {
        return std::make_shared<EntryTypeConversionService>(EntryConversionDataSource(ExpenseStoreContext::ofContainer(ref)));
    },
    QStringLiteral("entryTypeConversionServiceProvider")};

}  // namespace quillet
