#pragma once

#include "features/stats/domain/weekly_expense_data.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class CurrencyFormatter;

// The change against the week before, when there is one worth showing.
struct WeeklyReportBadge {
    enum class Trend { up, down, flat } trend = Trend::flat;
    QColor color;
    QString text;
};
std::optional<WeeklyReportBadge> weeklyReportBadge(const WeeklyExpenseData& week, const CurrencyFormatter& formatter);

// "12만" / "12万" / "120K" from 10,000, "1.2천" / "1.2千" / "1.2K" from 1,000,
// else the grouped number.
QString weeklyReportCompactAmount(qint64 amount);

// "2주차" / "第2週" / "Week 2": the name of a week of a month.
QString weeklyReportWeekLabel(int number);

// The bar of a day: 4 px without spending, else its share of the week's
// largest day on 80 px, never below 4.
double weeklyReportBarHeight(qint64 amount, qint64 largest);

// One week of the weekly report: its total, the change badge and one bar
// per day; a day with spending opens the search of that day.
class WeeklyReportWeekView : public QWidget {
public:
    WeeklyReportWeekView(std::shared_ptr<const CurrencyFormatter> formatter, std::function<void(const QDate&)> openDay,
                         QWidget* parent = nullptr);

    void setWeek(const WeeklyExpenseData& week);
    const WeeklyExpenseData& week() const { return _week; }
    std::optional<WeeklyReportBadge> badge() const;
    // The whole column of a day, its tap area when it has spending.
    QRectF dayColumn(int index) const;
    QRectF dayBar(int index) const;
    bool isDayTappable(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    qint64 largestDay() const;
    double barsBottom() const;

    std::shared_ptr<const CurrencyFormatter> _formatter;
    std::function<void(const QDate&)> _openDay;
    WeeklyExpenseData _week;
};

}  // namespace quillet
