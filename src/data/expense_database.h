#pragma once

#include "core/database/connection_slot.h"
#include "models/category.h"
#include "models/expense.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillet {

class Database;
class RowPushTarget;

// The main entry to the local database file: opens it (creating a new file
// with this class's steps), runs the schema migration once per run of the
// program, and holds the category table operations and the purge at sign-out.
// It shares the one connection of the file with DatabaseHelper.
class ExpenseDatabase {
public:
    static ExpenseDatabase& instance();

    // The open and migrated connection. Concurrent first calls share one open
    // and one migration; a failed open is logged, reaches every waiting
    // caller, and the next call starts over.
    QCoro::Task<std::shared_ptr<Database>> database();
    // The connection once open and migrated, else null.
    std::shared_ptr<Database> openDatabase() const { return _slot.current(); }

    // Empties the user's tables (those that exist) in one transaction, then
    // seeds the income categories again. Reminder settings and the record of
    // one-time migrations stay.
    QCoro::Task<void> clearUserData();

    // Every expense not soft-deleted, newest first. A malformed row throws
    // RecordFormatError.
    QCoro::Task<QList<Expense>> getActiveExpenses();

    // Category table operations. Every write stamps `updated_at` (and
    // `created_at` on insert), sets `is_dirty` and hands the stored row to
    // the push target; database errors reach the caller, pushes run without
    // being awaited.
    QCoro::Task<QList<Category>> getAllCategories();
    QCoro::Task<std::optional<Category>> getCategoryById(QString id);
    QCoro::Task<qint64> insertCategory(Category category);
    QCoro::Task<int> updateCategory(Category category);
    QCoro::Task<int> deleteCategory(QString id);
    QCoro::Task<void> reorderCategories(QList<Category> categories);

    // Where category writes are handed for pushing; none until the push
    // service installs itself.
    void setRowPushTarget(RowPushTarget* target) { _pushTarget = target; }
    RowPushTarget* rowPushTarget() const { return _pushTarget; }

    // The seven default expense categories with plain inserts (an existing id fails).
    static void insertCategoriesForLanguage(Database& database, const QString& languageCode);
    // Creates `income_categories` when missing and inserts the four default
    // income categories, leaving rows that exist alone.
    static void insertIncomeCategoriesForLanguage(Database& database, const QString& languageCode);

    // Creates a new file (stored version 0).
    static void createDatabase(Database& database, int version);
    // The column guard of the migration: like DatabaseHelper's, but every
    // error except a busy one is swallowed, so a table that does not exist
    // yet is skipped while a lock still repeats the whole migration.
    static void addColumnIfNotExists(Database& database, const QString& table, const QString& column,
                                     const QString& definition);

    // Forgets the connection (tests start each case from a closed file).
    void reset() { _slot.reset(); }

private:
    QCoro::Task<std::shared_ptr<Database>> openAndMigrate();
    void pushStoredCategory(Database& db, const QString& id);

    ConnectionSlot _slot;
    RowPushTarget* _pushTarget = nullptr;
};

}  // namespace quillet
