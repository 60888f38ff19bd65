/*
 * Keeps the context given at construction, or wraps a bare connection source in one, and asks it
 * for the database on each call.
 */
#include "features/expense/data/expense_data_source.h"

#include "core/database/database.h"

namespace quillet {

ExpenseDataSource::ExpenseDataSource(DatabaseSource database) { _dependencies.database = std::move(database); }

ExpenseDataSource::ExpenseDataSource(Dependencies dependencies) : _dependencies(std::move(dependencies)) {}

std::shared_ptr<Database> ExpenseDataSource::database() const {
    return _dependencies.openDatabase();
}

}  // namespace quillet
