#pragma once

#include "features/ai_report/domain/ai_report_figures.h"
#include "features/ai_report/domain/ai_report_payload.h"
#include "models/expense.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quillet {

using AiReportNameOf = std::function<QString(const QString& categoryId)>;

// Why the category that grew most grew: more purchases, dearer ones, or both.
struct AiReportDriver {
    struct BigItem {
        QString date;
        qint64 amount = 0;
        std::optional<double> vsAvgX;  // none when the previous average is 0
        bool operator==(const BigItem&) const = default;
    };
    QString name;
    qint64 amount = 0;
    qint64 prevAmount = 0;
    qint64 delta = 0;
    int count = 0;
    int prevCount = 0;
    qint64 avg = 0;
    qint64 prevAvg = 0;
    qint64 byCount = 0;
    qint64 byPrice = 0;
    QString cause;  // "count", "price" or "both"
    QList<BigItem> bigItems;
    bool operator==(const AiReportDriver&) const = default;
};

// What is already recorded for the rest of an ongoing cycle.
struct AiReportUpcoming {
    struct Item {
        QString date;
        QString category;
        qint64 amount = 0;
        bool operator==(const Item&) const = default;
    };
    qint64 total = 0;
    int count = 0;
    int fixedCount = 0;
    int installmentCount = 0;
    QList<Item> items;  // the largest three
    std::optional<qint64> remainingAfter;  // both only with a budget
    std::optional<qint64> dailyAllowanceAfter;
    bool operator==(const AiReportUpcoming&) const = default;
};

struct AiReportTrendBucket {
    QString label;  // Korean whatever the language: data the AI reads
    qint64 amount = 0;
    bool operator==(const AiReportTrendBucket&) const = default;
};

// How a span is cut into trend buckets.
enum class AiReportTrendKind { daily, weekly, monthly, monthlyAcrossYears, yearly };

struct AiReportOutlier {
    QString date;
    QString category;
    qint64 amount = 0;
    double vsCategoryAvgX = 0.0;
    bool operator==(const AiReportOutlier&) const = default;
};

// The driver, upcoming, trend and outlier sections of the AI report. Only
// budget-included expenses count; input lists come newest first and every
// sort keeps that order among equals.
class AiReportSections {
public:
    // The named row with a previous amount that grew most; the earlier row on a tie.
    static std::optional<AiReportCategoryRow> topIncreaseRow(const QList<AiReportCategoryRow>& rows);
    static std::optional<AiReportDriver> buildDriver(const QList<Expense>& expenses,
                                                     const std::optional<QList<Expense>>& previousExpenses,
                                                     const std::optional<AiReportCategoryRow>& row);
    static std::optional<AiReportUpcoming> buildUpcoming(std::optional<qint64> budgetAmount, const AiReportNameOf& nameOf,
                                                         bool ongoing, int remainingDays, qint64 spent,
                                                         const std::optional<QList<Expense>>& laterExpenses);
    // Daily buckets up to 10 days, weekly up to 49, then months, and years
    // beyond 12 months; none for an empty span.
    static std::optional<AiReportTrendKind> trendKindOf(const QDate& first, const QDate& last);
    static QList<AiReportTrendBucket> buildTrendBuckets(const QList<Expense>& expenses, const QDateTime& from,
                                                        const QDateTime& to);
    static QList<AiReportOutlier> buildOutliers(const QList<Expense>& expenses, const AiReportNameOf& nameOf,
                                                const std::optional<CategorySums>& previousSums);
};

}  // namespace quillet
