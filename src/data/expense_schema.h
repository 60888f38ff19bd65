#pragma once

#include <QString>
#include <QStringList>

namespace quillet {

class Database;

// A table of the local file as a new file has it: the CREATE statement (only
// when missing) and the indexes that come with it.
struct TableDefinition {
    QString name;
    QString createSql;
    QStringList indexSql;
};

// The table shapes of the local database. Older files reach the same shapes
// through the migration, which adds the later columns one by one.
namespace ExpenseSchema {

const TableDefinition& categories();
const TableDefinition& expenses();  // without the columns the migration adds
const TableDefinition& receiptImages();
const TableDefinition& notificationSettings();
const TableDefinition& noSpendDays();
// The database helper's own shape, whose saved amount has a default.
const TableDefinition& noSpendDaysWithSavedDefault();
const TableDefinition& userStats();
const TableDefinition& streakHistory();
const TableDefinition& fixedExpenses();
const TableDefinition& batchReceiptQueue();
const TableDefinition& analyzedImages();
const TableDefinition& budgets();
const TableDefinition& monthlyBudgetHistory();
const TableDefinition& gifticons();
// The shape before the barcode and crop columns, which the migration adds.
const TableDefinition& gifticonsWithoutCrops();
const TableDefinition& customBudgets();
const TableDefinition& customBudgetHistory();
const TableDefinition& budgetPeriodSettings();
const TableDefinition& incomeCategories();
const TableDefinition& incomes();
const TableDefinition& paymentMethods();
const TableDefinition& expenseAttachments();
const TableDefinition& budgetHistory();
const TableDefinition& categoryBudgetHistory();
const TableDefinition& syncMeta();
const TableDefinition& syncTableCoverage();
const TableDefinition& pendingDeletes();
const TableDefinition& localMigrations();

// Creates the table when missing, then each of its indexes when missing.
void create(Database& database, const TableDefinition& table);
// Runs a "CREATE [UNIQUE] INDEX IF NOT EXISTS <name> ..." unless the file has the index.
void createIndex(Database& database, const QString& createIndexSql);

// The eighteen synced personal tables, in the order the sync columns are added.
const QStringList& syncedTables();
// The synced tables whose rows have integer ids and so a unique cloud-id index.
const QStringList& tablesWithCloudIdIndex();

}  // namespace ExpenseSchema

}  // namespace quillet
