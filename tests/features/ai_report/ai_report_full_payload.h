#pragma once

// A report with every card: a year-long cycle seen in its last month (twelve
// monthly buckets), the year before to compare with, a category that grew by
// count, six categories that changed, outliers and two scheduled expenses.
// Shared by the sheet's screenshots and its bench.
#include "features/ai_report/domain/ai_report_payload_builder.h"

#include <QMap>

namespace quillet::test {

inline Expense fullReportSpend(double amount, QDate day, const char* category) {
    Expense expense;
    expense.store = QStringLiteral("Mart");
    expense.amount = amount;
    expense.date = QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch();
    expense.categoryId = QString::fromLatin1(category);
    return expense;
}

inline QString fullReportCategoryName(const QString& id) {
    static const QMap<QString, QString> names{{"food", "식비"},      {"cafe", "카페"}, {"transport", "교통"},
                                              {"housing", "주거"},   {"health", "의료"}, {"culture", "문화"},
                                              {"shopping", "쇼핑"}};
    return names.value(id, QStringLiteral("기타"));
}

inline QStringList fullReportCategoryNames() { return {"식비", "카페", "교통", "주거", "의료", "문화", "쇼핑", "기타"}; }

// `locale` "ko", "ja" or "en" with its unit "원", "円" or "$"; amounts scale with `unit` (1 for won).
inline AiReportPayloadArgs fullReportArgs(const QString& locale, const QString& currencyUnit, double scale = 1.0) {
    AiReportPayloadArgs args;
    args.nameOf = fullReportCategoryName;
    args.currencyUnit = currencyUnit;
    args.cycle = BudgetCycle{QDate(2025, 1, 1).startOfDay(), QDate(2026, 1, 1).startOfDay().addMSecs(-1), 1, false};
    args.otherLabel = QStringLiteral("기타");
    args.locale = locale;
    args.budgetAmount = qint64(36000000 * scale);
    args.now = QDateTime(QDate(2025, 12, 20), QTime(12, 0));
    const char* categories[] = {"cafe", "transport", "housing", "health", "culture", "shopping"};
    QList<Expense> current;
    QList<Expense> previous;
    for (int month = 1; month <= 12; ++month) {
        const int lastDay = month == 12 ? 20 : 28;
        // Food grew by count: twice a month last year, four times now.
        for (int day : {3, 10, 17, lastDay}) current << fullReportSpend(150000 * scale, {2025, month, day}, "food");
        for (int day : {3, 17}) previous << fullReportSpend(150000 * scale, {2024, month, day}, "food");
        for (int i = 0; i < 6; ++i) {
            current << fullReportSpend((60000 + 20000 * i + 3000 * month) * scale, {2025, month, 5 + i}, categories[i]);
            previous << fullReportSpend((90000 + 10000 * i + 2000 * month) * scale, {2024, month, 5 + i}, categories[i]);
        }
    }
    current << fullReportSpend(2400000 * scale, {2025, 11, 25}, "shopping");  // stands out
    std::stable_sort(current.begin(), current.end(), [](const Expense& a, const Expense& b) { return a.date > b.date; });
    std::stable_sort(previous.begin(), previous.end(), [](const Expense& a, const Expense& b) { return a.date > b.date; });
    args.expenses = current;
    args.previousExpenses = previous;
    args.previousRange = StatsDateRange{QDate(2024, 1, 1).startOfDay(), QDateTime(QDate(2024, 12, 20), QTime(23, 59, 59, 999))};
    args.previousLabel = QStringLiteral("지난 주기 같은 기간");
    args.laterExpenses = QList<Expense>{fullReportSpend(450000 * scale, {2025, 12, 28}, "housing"),
                                        fullReportSpend(89000 * scale, {2025, 12, 24}, "culture")};
    return args;
}

}  // namespace quillet::test
