#pragma once

#include "core/database/row.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace quillet {

class Database;
class RowPushTarget;

// What the budget data sources share: the open connection, their tables on
// files that lack them, the push target and the time text they stamp.
namespace BudgetTables {

// The connection start-up opened; throws Error before that.
std::shared_ptr<Database> openDatabase();
// Creates `budgets`, `budget_history`, `budget_period_settings`,
// `monthly_budget_history`, `custom_budgets` or `custom_budget_history` with
// the sync columns when the file lacks it.
void ensureTable(Database& database, const QString& table);
// The push service once it installed itself, else null.
RowPushTarget* pushTarget();
// Inserts `row` marked dirty into a table keyed by an integer id and hands
// the row with its new id to the push target; returns the id.
qint64 insertDirtyAndPush(Database& database, const QString& table, Row row);
// Local ISO-8601 text with milliseconds, as both editions write it.
QString isoText(const QDateTime& time);
QDateTime now();

}  // namespace BudgetTables

}  // namespace quillet
