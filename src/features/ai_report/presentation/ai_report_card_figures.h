#pragma once

#include "features/ai_report/domain/ai_report_sections.h"
#include "l10n/app_language.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// What the number cards of the AI report draw, read from the payload's
// document. The reading forgives every gap: a missing object or list is
// empty, a missing or null number 0 (reals cut to whole numbers), a missing
// text empty.
struct AiReportCardFigures {
    struct Gauge {
        qint64 total = 0;
        qint64 spent = 0;
        qint64 usagePct = 0;
        qint64 remainingDays = 0;
        // spent / total clamped to 0 … 1; 0 without a total.
        double fraction() const;
    };
    struct Ledger {
        qint64 income = 0;
        qint64 spent = 0;
        qint64 net = 0;
    };
    struct DatedAmount {
        QString date;  // "YYYY-MM-DD" as the payload has it
        QString name;  // the category, where the row has one
        qint64 amount = 0;
        std::optional<double> times;  // "vsAvgX"; none when null
    };
    struct Upcoming {
        qint64 total = 0;
        QList<DatedAmount> items;
        std::optional<qint64> remainingAfter;
        std::optional<qint64> dailyAllowanceAfter;
    };
    struct Comparison {
        qint64 spent = 0;
        QString previousLabel;
        qint64 previousSpent = 0;
    };
    struct Highlights {
        std::optional<DatedAmount> biggestCategory;  // name, amount; `times` unused
        qint64 biggestSharePct = 0;
        std::optional<DatedAmount> largestExpense;  // category, amount
        qint64 dailyAverage = 0;
        qint64 noSpendDays = 0;
    };
    struct TrendBucket {
        QString label;
        qint64 amount = 0;
        std::optional<qint64> previousAmount;
    };
    struct Driver {
        QString name;
        qint64 delta = 0;
        QString cause;
        qint64 count = 0;
        qint64 previousCount = 0;
        qint64 average = 0;
        qint64 previousAverage = 0;
        QList<DatedAmount> bigItems;
    };
    struct CategoryDelta {
        QString name;
        qint64 amount = 0;
        qint64 previousAmount = 0;
        qint64 change() const { return amount - previousAmount; }
    };

    std::optional<Gauge> budget;
    Ledger ledger;
    std::optional<Upcoming> upcoming;
    std::optional<Comparison> comparison;  // present with "prev"
    Highlights highlights;
    QList<TrendBucket> trend;
    std::optional<Driver> driver;
    QList<CategoryDelta> deltas;  // the five largest changes; only with "prev"
    QDate periodStart;
    QDate periodQueryEnd;

    static AiReportCardFigures read(const QByteArray& json);
};

// "M/D" without leading zeros for "YYYY-MM-DD"; a shorter or unreadable
// text as it stands.
QString aiReportShortDate(const QString& isoDate);

// The height of one trend bar: max(2, value × 64 / largest); 2 when the
// largest is 0.
double aiReportTrendBarHeight(qint64 value, qint64 largest);
// From nine buckets on only every second label is drawn (first, third, …).
bool aiReportTrendLabelShown(int index, int bucketCount);
// More than six buckets draw the dense chart.
inline bool aiReportTrendIsDense(int bucketCount) { return bucketCount > 6; }

// A trend bucket's label in the interface language. The payload's labels
// are Korean data for the AI; the cards name the bucket from its kind (by
// the span's length) and its position. Korean keeps the payload's label, and
// so does any span that cannot be read.
QString aiReportTrendLabel(const AiReportCardFigures& figures, int index, AppLanguage language);
// The previous span's label ("지난 주기 같은 기간", "지난 주기") in the interface language.
QString aiReportPreviousLabel(const QString& payloadLabel, AppLanguage language);

}  // namespace quillet
