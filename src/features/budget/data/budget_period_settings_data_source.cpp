#include "features/budget/data/budget_period_settings_data_source.h"

#include "base/log.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/stored_time_reader.h"
#include "data/row_push_target.h"
#include "features/budget/data/budget_tables.h"

namespace quillet {

namespace {

const QString kBudgetPeriodSettingsDataSourceTable = QStringLiteral("budget_period_settings");

std::shared_ptr<Database> openWithPeriodSettingsTable() {
    std::shared_ptr<Database> database = BudgetTables::openDatabase();
    BudgetTables::ensureTable(*database, kBudgetPeriodSettingsDataSourceTable);
    return database;
}

}  // namespace

QList<BudgetPeriodSettingsEntity> BudgetPeriodSettingsDataSource::getAllAsc() {
    const std::shared_ptr<Database> database = openWithPeriodSettingsTable();
    // Cached: today's limit reads the settings on every refresh.
    CachedStatement statement = database->cached(QStringLiteral(
        "SELECT id, rollover_enabled, included_category_ids, daily_seed_amount, effective_from, created_at "
        "FROM budget_period_settings WHERE deleted_at IS NULL ORDER BY effective_from ASC, created_at ASC"));
    QList<BudgetPeriodSettingsEntity> rows;
    StoredTimeReader times;
    while (statement->step()) {
        const Row row = statement->row();
        try {
            rows.append(BudgetPeriodSettingsEntity::fromMap(row, times));
        } catch (const std::exception& error) {
            log::warning(QStringLiteral("BudgetPeriodSettings"),
                         QStringLiteral("skipped unreadable row %1: %2")
                             .arg(row.value(QStringLiteral("id")).toString(), QString::fromUtf8(error.what())));
        }
    }
    return rows;
}

void BudgetPeriodSettingsDataSource::insert(const BudgetPeriodSettingsEntity& settings) {
    const std::shared_ptr<Database> database = openWithPeriodSettingsTable();
    const QDateTime now = BudgetTables::now();
    Row row = settings.toMap(now);
    if (!row.contains(QStringLiteral("created_at"))) row.set(QStringLiteral("created_at"), BudgetTables::isoText(now));
    Row stored = row;
    stored.set(QStringLiteral("is_dirty"), 1);
    database->insert(kBudgetPeriodSettingsDataSourceTable, stored);
    if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushRow(kBudgetPeriodSettingsDataSourceTable, row);
}

int BudgetPeriodSettingsDataSource::softDeleteFrom(const QDateTime& from) {
    const std::shared_ptr<Database> database = openWithPeriodSettingsTable();
    QStringList ids;
    for (const Row& row : database->query(
             QStringLiteral("SELECT id FROM budget_period_settings WHERE effective_from >= ? AND deleted_at IS NULL"),
             {BudgetTables::isoText(from)})) {
        ids.append(row.value(QStringLiteral("id")).toString());
    }
    const QString now = BudgetTables::isoText(BudgetTables::now());
    for (const QString& id : ids) {
        database->execute(QStringLiteral("UPDATE budget_period_settings SET deleted_at = ?, updated_at = ?, is_dirty = 1 "
                                         "WHERE id = ?"),
                          {now, now, id});
        if (RowPushTarget* target = BudgetTables::pushTarget()) target->pushDelete(kBudgetPeriodSettingsDataSourceTable, id, id);
    }
    return int(ids.size());
}

}  // namespace quillet
