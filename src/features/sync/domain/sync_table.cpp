/*
 * Holds the fixed list of synced tables and answers lookups on it by local or backend name. The
 * lookups scan that one list, and table names found in error texts are mapped to local names
 * before they are reported in list order.
 */
#include "features/sync/domain/sync_table.h"

#include <QSet>

namespace quillet {

namespace {

// The backend name is derived from the local one, so the two cannot drift apart: "expenses" gives
// "sync_expenses".
SyncTable entry(const char* local, bool singleton, bool needsCloudId, bool pullIncludesDeleted = false) {
    const QString name = QString::fromLatin1(local);
    return {name, QStringLiteral("sync_") + name, QStringLiteral("id"), singleton, needsCloudId, pullIncludesDeleted};
}

}  // namespace

const std::vector<SyncTable>& syncTables() {
    static const std::vector<SyncTable> tables{
        entry("categories", false, false),
        entry("budgets", true, false),
        entry("expenses", false, true),
        entry("fixed_expenses", false, false),
        entry("budget_history", false, true),
        entry("monthly_budget_history", false, true),
        entry("category_budget_history", false, true),
        entry("no_spend_days", false, true),
        entry("user_stats", true, false),
        entry("streak_history", false, true),
        entry("gifticons", false, false),
        entry("custom_budgets", false, false),
        entry("custom_budget_history", false, true),
        entry("budget_period_settings", false, false),
        entry("income_categories", false, false, /*pullIncludesDeleted=*/true),
        entry("incomes", false, false),
        entry("payment_methods", false, false),
        entry("expense_attachments", false, false),
    };
    return tables;
}

// The pointer refers into the static list, so it stays valid until the program ends and is not the
// caller's to free.
const SyncTable* findSyncTable(QStringView localTable) {
    for (const SyncTable& table : syncTables()) {
        if (table.localTable == localTable) return &table;
    }
    return nullptr;
}

QString localTableNameOf(const QString& cloudTable) {
    for (const SyncTable& table : syncTables()) {
        if (table.cloudTable == cloudTable) return table.localTable;
    }
    return cloudTable;
}

QStringList syncTablesNamedIn(const QStringList& errors) {
    // Words of letters, digits and underscores: "fixed_expenses" never
    // counts as "expenses".
    QSet<QString> words;
    for (const QString& error : errors) {
        QString word;
        const QString text = error + QLatin1Char(' ');  // the blank ends the last word
        for (const QChar c : text) {
            if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
                word += c;
            } else if (!word.isEmpty()) {
                // A backend name folds into its local one, so "sync_expenses" and "expenses" count
                // as one table. Ordinary words enter the set too, but match nothing in the scan
                // below.
                words.insert(localTableNameOf(word));
                word.clear();
            }
        }
    }
    QStringList named;
    for (const SyncTable& table : syncTables())
        if (words.contains(table.localTable)) named << table.localTable;
    return named;
}

}  // namespace quillet
