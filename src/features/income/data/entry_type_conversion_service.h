#pragma once

#include "base/result.h"
#include "features/income/data/entry_conversion_data_source.h"
#include "platform/state/provider.h"

namespace quillet {

// Converts a personal income into an expense. The failure message is one of
// the two codes of EntryConversionDataSource, which the entry screens
// translate, or the error's own text.
class EntryTypeConversionService {
public:
    explicit EntryTypeConversionService(EntryConversionDataSource dataSource) : _dataSource(std::move(dataSource)) {}

    // The new expense's row id.
    QCoro::Task<Result<qint64>> convertIncomeToExpense(Expense expense, QString incomeId);

private:
    EntryConversionDataSource _dataSource;
};

// The service over the start-up connection, the push target ExpenseDatabase
// holds and the container's receipt upload; kept while the container lives.
extern const Provider<EntryTypeConversionService> entryTypeConversionServiceProvider;

}  // namespace quillet
