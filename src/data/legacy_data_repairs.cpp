/*
 * Rewrites values left in a ledger file by older data formats: emoji in category rows, streak
 * counters that are not zero, and absolute receipt paths. Each repair selects the affected rows by
 * the old form of the value, so a repaired row no longer matches and a second run has nothing to
 * write. Under `Schema::checked` a missing table ends a repair quietly. The repairs share no state
 * and do not depend on each other's order.
 */
#include "data/legacy_data_repairs.h"

#include "core/database/database.h"
#include "base/log.h"
#include "data/expense_schema.h"
#include "data/legacy_category_icons.h"
#include "models/expense_image_path_helper.h"

namespace quillet {

// Covers both separators, so a path stored with slashes and one stored with backslashes are found
// alike.
const QString& LegacyDataRepairs::legacyReceiptPathCondition() {
    // The repair's query and its index must carry the same condition, or
    // SQLite will not use the index.
    static const QString condition = QStringLiteral("imagePath LIKE '%/receipts/%' OR imagePath LIKE '%\\receipts\\%'");
    return condition;
}

void LegacyDataRepairs::normalizeLegacyCategoryIcons(Database& database, Schema schema) {
    if (schema == Schema::checked && !database.tableExists(QStringLiteral("categories"))) return;
    const auto& icons = legacyCategoryIcons();
    QStringList placeholders;
    QVariantList keys;
    // One `?` is added per key in the same pass, so the list and the bound values stay equal in
    // number; three icons would give `?,?,?`.
    for (auto it = icons.cbegin(); it != icons.cend(); ++it) {
        placeholders << QStringLiteral("?");
        keys << it.key();
    }
    const auto rows = database.query(QStringLiteral("SELECT id, emoji FROM categories WHERE emoji IN (") +
                                         placeholders.join(QLatin1Char(',')) + QLatin1Char(')'),
                                     keys);
    if (rows.isEmpty()) return;
    // One transaction covers all the rows, so a failure part way leaves no half-converted set.
    database.transaction([&] {
        for (const auto& row : rows) {
            database.execute(QStringLiteral("UPDATE categories SET emoji = ? WHERE id = ?"),
                             {icons.value(row.value(QStringLiteral("emoji")).toString()), row.value(QStringLiteral("id"))});
        }
    });
    log::info(u"CategoryIcons", QStringLiteral("레거시 이모지 ") + QString::number(rows.size()) +
                                    QStringLiteral("건 정규화 완료"));
}

void LegacyDataRepairs::normalizeStaleStreakCounters(Database& database, Schema schema) {
    if (schema == Schema::checked && !database.tableExists(QStringLiteral("user_stats"))) return;
    // EXISTS stops at the first matching row, and a file with only zero counters returns here
    // without asking for a write lock.
    if (!database.queryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM user_stats "
                                            "WHERE current_streak != 0 OR last_ended_streak != 0)"))
             .toBool())
        return;
    // The WHERE repeats the check above, so `changed` counts only rows that held a counter other
    // than zero.
    const int changed = database.execute(
        QStringLiteral("UPDATE user_stats SET current_streak = 0, last_ended_streak = 0 "
                       "WHERE current_streak != 0 OR last_ended_streak != 0"));
    if (changed > 0)
        log::info(u"UserStats", QStringLiteral("stale 무지출 스트릭 카운터 ") + QString::number(changed) +
                                    QStringLiteral("건 정리"));
}

// The index is created before `SchemaMigration::run` records the schema cookie, so the record
// already accounts for it and later starts can pass `Schema::current`.
void LegacyDataRepairs::normalizeLegacyImagePaths(Database& database, Schema schema) {
    if (schema == Schema::checked) {
        if (!database.tableExists(QStringLiteral("expenses"))) return;
        if (!database.columnNames(QStringLiteral("expenses")).contains(QStringLiteral("imagePath"))) return;
        // This runs at every start: the partial index holds only the rows it
        // looks for, so a file without legacy paths is not scanned row by row.
        ExpenseSchema::createIndex(database, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_legacy_receipt_path ON expenses (imagePath) "
                                                            "WHERE ") + legacyReceiptPathCondition());
    }
    const auto rows = database.query(QStringLiteral("SELECT id, imagePath FROM expenses WHERE ") + legacyReceiptPathCondition());
    if (rows.isEmpty()) return;
    QList<QVariantList> renames;
    for (const auto& row : rows) {
        const QString path = row.value(QStringLiteral("imagePath")).toString();
        // The SQL pattern also matches a relative path with a receipts folder in it; such a row is
        // left as it is.
        if (path.isEmpty() || !ExpenseImagePathHelper::isAbsolute(path) || !ExpenseImagePathHelper::hasReceiptsSegment(path))
            continue;
        const QString name = ExpenseImagePathHelper::fileName(path);
        // The values stand in the order of the placeholders in the UPDATE below: new name first,
        // then id.
        if (name != path) renames.append({name, row.value(QStringLiteral("id"))});
    }
    if (!renames.isEmpty())
        database.transaction([&] {
            for (const QVariantList& rename : renames)
                database.execute(QStringLiteral("UPDATE expenses SET imagePath = ? WHERE id = ?"), rename);
        });
    log::info(u"ExpenseImage", QStringLiteral("레거시 이미지 경로 ") + QString::number(rows.size()) +
                                   QStringLiteral("건 정규화"));
}

}  // namespace quillet
