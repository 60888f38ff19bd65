#pragma once

#include "core/database/statement_cache.h"
#include "models/expense.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quillet {

class Database;

// The insert of new expenses for a loop over many records: one cached
// statement, each value bound straight from the record's field. It stores
// what the row-map insert stores (Expense::toMap without the id, both times
// `now`, the cloud id, dirty), column for column and type for type, without
// building a map per row.
class ExpenseInsertStatement {
public:
    // `now` is the text both times take, the same for every row.
    ExpenseInsertStatement(Database& database, const QString& now);

    // Inserts one record and answers its new id. `storedImage` is the
    // receipt's stored name (the managed copy when one was made); `cloudId`
    // the one to store (a null text stores NULL).
    qint64 insert(const Expense& expense, const std::optional<QString>& storedImage, const QString& cloudId);

    // The columns in the order they are bound: the row-map insert's order.
    static const QStringList& columns();

private:
    Database& _database;
    QVariant _now;
    CachedStatement _statement;
};

}  // namespace quillet
