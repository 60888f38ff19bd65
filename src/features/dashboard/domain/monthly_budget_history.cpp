/*
 * Holds the outcome of a closed month and converts it to and from a database row. A new record
 * gets its saved amount and status worked out together from budget and spending, whereas a record
 * read back takes both as stored, without recalculating them. The status travels as text, and the
 * parser compares against the same names the writer uses, so the two directions cannot drift
 * apart.
 */
#include "features/dashboard/domain/monthly_budget_history.h"

#include "models/row_values.h"

namespace quillet {

QString monthlyBudgetStatusName(MonthlyBudgetStatus status) {
    switch (status) {
    case MonthlyBudgetStatus::achieved: return QStringLiteral("achieved");
    case MonthlyBudgetStatus::overspent: return QStringLiteral("overspent");
    case MonthlyBudgetStatus::saved: return QStringLiteral("saved");
    // No default branch is used, so compilers can warn when a new status lacks a name.
    case MonthlyBudgetStatus::unknown: break;
    }
    return QStringLiteral("unknown");
}

MonthlyBudgetStatus monthlyBudgetStatusFromString(const QString& text) {
    // A new status must be added to this list as well, or its stored name would read back as
    // unknown.
    for (MonthlyBudgetStatus status : {MonthlyBudgetStatus::achieved, MonthlyBudgetStatus::overspent, MonthlyBudgetStatus::saved}) {
        if (monthlyBudgetStatusName(status) == text) return status;
    }
    return MonthlyBudgetStatus::unknown;
}

QString toString(MonthlyBudgetStatus status) { return QStringLiteral("MonthlyBudgetStatus.") + monthlyBudgetStatusName(status); }

MonthlyBudgetHistory MonthlyBudgetHistory::closing(int year, int month, qint64 budget, qint64 spent) {
    const qint64 saved = budget - spent;
    // A budget of 300000 with 320000 spent gives -20000 and overspent; 300000 spent gives 0 and
    // achieved; 250000 spent gives 50000 and saved.
    const MonthlyBudgetStatus status =
        saved < 0 ? MonthlyBudgetStatus::overspent : (saved == 0 ? MonthlyBudgetStatus::achieved : MonthlyBudgetStatus::saved);
    // The id stays empty because the record has not been stored yet.
    return MonthlyBudgetHistory{std::nullopt, year, month, budget, spent, saved, status};
}

Row MonthlyBudgetHistory::toMap() const {
    Row row;
    // Leaving the column out, instead of writing null, lets the row say nothing about an id.
    if (id) row.set(QStringLiteral("id"), *id);
    row.set(QStringLiteral("year"), year);
    row.set(QStringLiteral("month"), month);
    row.set(QStringLiteral("budget"), budget);
    row.set(QStringLiteral("spent"), spent);
    row.set(QStringLiteral("saved"), saved);
    row.set(QStringLiteral("status"), monthlyBudgetStatusName(status));
    return row;
}

MonthlyBudgetHistory MonthlyBudgetHistory::fromMap(const Row& row) {
    MonthlyBudgetHistory history;
    history.id = RowValues::optionalInteger(row, QStringLiteral("id"));
    history.year = int(RowValues::requiredInteger(row, QStringLiteral("year")));
    history.month = int(RowValues::requiredInteger(row, QStringLiteral("month")));
    history.budget = RowValues::requiredInteger(row, QStringLiteral("budget"));
    history.spent = RowValues::requiredInteger(row, QStringLiteral("spent"));
    history.saved = RowValues::requiredInteger(row, QStringLiteral("saved"));
    // A missing or unfamiliar status becomes unknown instead of rejecting the row, unlike the
    // numbers above.
    history.status = monthlyBudgetStatusFromString(RowValues::optionalText(row, QStringLiteral("status")).value_or(QString()));
    // The time is checked but not kept, as the record has no field for it. An absent or null value
    // passes.
    if (row.contains(QStringLiteral("created_at")) && !row.isNull(QStringLiteral("created_at")) &&
        !RowValues::optionalTime(row, QStringLiteral("created_at")))
        throw RecordFormatError(QStringLiteral("monthly_budget_history row with an unreadable created_at"));
    return history;
}

QString MonthlyBudgetHistory::toString() const {
    // The namespace is spelled out because the member toString hides the free function of that
    // name. The id and the saved amount are left out of the text.
    return QStringLiteral("MonthlyBudgetHistory(year: %1, month: %2, budget: %3, spent: %4, status: %5)")
        .arg(year).arg(month).arg(budget).arg(spent).arg(quillet::toString(status));
}

}  // namespace quillet
