#pragma once

#include "core/database/connection_slot.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

class Database;

// The entry through which the expense, income, fixed-expense and budget data
// sources reach the local database. It shares the one connection of the file
// with ExpenseDatabase; whichever opens first creates the file with its own
// steps.
class DatabaseHelper {
public:
    static DatabaseHelper& instance();

    // The open connection; concurrent first calls share one open.
    QCoro::Task<std::shared_ptr<Database>> database();
    // The connection once open, else null (start-up opens it before any data source runs).
    std::shared_ptr<Database> openDatabase() const { return _slot.current(); }

    // Adds the columns that start-up needs and older files may lack, under
    // the busy retry "DatabaseHelper required columns migration".
    QCoro::Task<void> ensureRequiredColumns();

    // Creates a new file (stored version 0).
    static void onCreate(Database& database, int version);
    // Brings a file of version 1 to 4 forward.
    static void onUpgrade(Database& database, int oldVersion, int newVersion);
    // "ALTER TABLE ... ADD COLUMN" unless "PRAGMA table_info" lists the
    // column; every error passes through. Names come from fixed lists.
    static void addColumnIfNotExists(Database& database, const QString& table, const QString& column,
                                     const QString& definition);

    // Forgets the connection (tests start each case from a closed file).
    void reset() { _slot.reset(); }

private:
    ConnectionSlot _slot;
};

}  // namespace quillet
