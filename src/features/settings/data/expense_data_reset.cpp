#include "features/settings/data/expense_data_reset.h"

#include "core/database/database.h"

namespace quillet {

const QStringList& ExpenseDataReset::tables() {
    static const QStringList names{QStringLiteral("expenses"), QStringLiteral("no_spend_days"),
                                   QStringLiteral("monthly_budget_history"), QStringLiteral("streak_history"),
                                   QStringLiteral("user_stats")};
    return names;
}

void ExpenseDataReset::run(Database& database) {
    // The names come from the list above, never from input.
    for (const QString& table : tables()) {
        Database::requireIdentifier(table);
        database.execute(QStringLiteral("DELETE FROM ") + table);
    }
}

}  // namespace quillet
