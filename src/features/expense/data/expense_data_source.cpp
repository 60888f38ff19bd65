#include "features/expense/data/expense_data_source.h"

#include "base/error.h"
#include "core/database/database.h"
#include "data/expense_database.h"

namespace quillet {

ExpenseDataSource::ExpenseDataSource(DatabaseSource database) { _dependencies.database = std::move(database); }

ExpenseDataSource::ExpenseDataSource(Dependencies dependencies) : _dependencies(std::move(dependencies)) {}

std::shared_ptr<Database> ExpenseDataSource::database() const {
    std::shared_ptr<Database> db = _dependencies.database ? _dependencies.database() : ExpenseDatabase::instance().openDatabase();
    if (!db) throw Error(QStringLiteral("the local database is not open"));
    return db;
}

}  // namespace quillet
