#pragma once

#include "features/stats/stats_test_env.h"

#include "base/json.h"
#include "features/ai_report/domain/ai_report_payload_builder.h"

#include <algorithm>

namespace quillet::test {

// One expense of a fixture, at noon of its day.
inline Expense aiSpend(double amount, QDate day, const char* category = "food", bool excluded = false) {
    Expense expense;
    expense.store = QStringLiteral("Mart");
    expense.amount = amount;
    expense.date = QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch();
    expense.categoryId = QString::fromLatin1(category);
    expense.isExcludedFromBudget = excluded;
    return expense;
}

// As the store hands them out: newest first.
inline QList<Expense> newestFirst(QList<Expense> expenses) {
    std::stable_sort(expenses.begin(), expenses.end(), [](const Expense& a, const Expense& b) { return a.date > b.date; });
    return expenses;
}

inline QString aiCategoryName(const QString& id) {
    static const QMap<QString, QString> names{{"food", "식비"}, {"cafe", "카페"}, {"transport", "교통"}, {"housing", "주거"}};
    return names.value(id, id == QLatin1String("unnamed") ? QStringLiteral("기타") : id);
}

// The arguments of a Korean report of `cycle` at `now`, with a budget of 300,000.
inline AiReportPayloadArgs aiArgs(const BudgetCycle& cycle, const QDateTime& now, QList<Expense> expenses) {
    AiReportPayloadArgs args;
    args.nameOf = aiCategoryName;
    args.currencyUnit = QStringLiteral("원");
    args.cycle = cycle;
    args.otherLabel = QStringLiteral("기타");
    args.expenses = newestFirst(std::move(expenses));
    args.locale = QStringLiteral("ko");
    args.budgetAmount = 300000;
    args.now = now;
    return args;
}

inline Json aiDocument(const AiReportPayload& payload) { return parseJson(payload.json); }

}  // namespace quillet::test
