#pragma once

#include "models/expense.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quillet {

class Database;
class Statement;

// The insert of new expenses for a loop over many records: a few cached
// statements of many rows each, every value bound straight from the record's
// field. It stores what the row-map insert stores (Expense::toMap without the
// id, both times `now`, the cloud id, dirty), column for column and type for
// type, without building a map per row.
class ExpenseInsertStatement {
public:
    // Rows per statement: past this the statement's own compile and size
    // gain nothing more (measured on 10,000 rows into a 100,000-row ledger).
    static constexpr int kRowsPerStatement = 128;

    // `now` is the text both times take, the same for every row.
    ExpenseInsertStatement(Database& database, const QString& now);

    // Inserts the records in their order and answers their new ids in the
    // same order. `storedImages[i]` is record i's stored receipt name (the
    // managed copy when one was made); `cloudIds[i]` the id to store (a null
    // text stores NULL). Throws DatabaseError; run it in a transaction so a
    // failure stores none of them.
    QList<qint64> insertAll(const QList<Expense>& expenses, const QList<std::optional<QString>>& storedImages,
                            const QStringList& cloudIds);

    // The columns in the order they are bound: the row-map insert's order.
    static const QStringList& columns();

private:
    // One statement of `count` rows from record `from`; their ids go to `ids`.
    void insertRows(qsizetype from, int count, const QList<Expense>& expenses,
                    const QList<std::optional<QString>>& storedImages, const QStringList& cloudIds, QList<qint64>& ids);
    void bindRecord(Statement& insert, int first, const Expense& expense, const std::optional<QString>& storedImage,
                    const QString& cloudId) const;

    Database& _database;
    QVariant _now;
    int _rowsPerStatement = 1;
};

}  // namespace quillet
