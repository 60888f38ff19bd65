#pragma once

#include "features/stats/domain/weekly_summary_entity.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace quillet {

// The seven days of a weekly summary as bars, Monday first, under the
// heading "Daily Spending". The current day and the selected day have their
// own colours, a day without spending gets a green star under its bar, and
// hovering or pressing a bar shows its amount and number of expenses. A
// press on a bar or on a day's label calls the owner with the day.
class WeeklyBarChart : public QWidget {
public:
    using TapCallback = std::function<void(int dayIndex, const QDateTime& date)>;

    static constexpr int kHorizontalPadding = 16;
    static constexpr int kChartHeight = 200;
    static constexpr int kLeftAxisWidth = 50;
    static constexpr int kBottomAxisHeight = 48;
    static constexpr int kBarWidth = 32;

    // `currencyUnit` is "원", "円" or "$"; `locale` the currency's locale
    // ("ko_KR", ...) for the grouping of numbers.
    WeeklyBarChart(QList<DailyExpenseData> dailyData, TapCallback onTap, std::optional<int> selectedDayIndex,
                   QString currencyUnit, QString locale, QWidget* parent = nullptr);

    // New days (the bars grow to them over 150 ms) and the selected day.
    void setDailyData(QList<DailyExpenseData> dailyData, std::optional<int> selectedDayIndex);

    const QList<DailyExpenseData>& dailyData() const { return _days; }
    // The top of the y axis: 1.2 times the largest day, or 10,000 when
    // every day is 0; grid lines every quarter of it.
    double maxY() const;
    double gridInterval() const { return maxY() / 4; }
    // The left axis' labels from 0 up to the top, one per grid line; the
    // ones at 0 and at the top are empty.
    QStringList leftAxisLabels() const;
    // "월" … "일" or "Mon" … "Sun" in the interface language.
    const QStringList& weekdayNames() const { return _weekdayNames; }
    bool isNoSpendDay(int dayIndex) const;
    bool isToday(int dayIndex) const;
    QColor barColour(int dayIndex) const;
    // "12,300원\n3건".
    QString tooltipText(int dayIndex) const;
    std::optional<int> tooltipDay() const { return _tooltipDay; }

    // Where a day's bar may be touched (the bar's column up to the top of
    // the axis, widened by 8 px and 20 px) and its label box, in widget
    // coordinates.
    QRectF barTouchArea(int dayIndex) const;
    QRectF labelBox(int dayIndex) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF plotArea() const;
    qreal groupCentre(int dayIndex) const;
    qreal yOf(double value) const;
    std::optional<int> dayAt(const QPointF& point, bool labelsToo) const;
    double shownAmount(int dayIndex) const;  // during the animation
    void paintBottomLabel(QPainter& painter, int dayIndex) const;
    void paintTooltip(QPainter& painter, int dayIndex) const;

    QList<DailyExpenseData> _days;
    QList<double> _animatedFrom;
    TapCallback _onTap;
    std::optional<int> _selected;
    QString _unit;
    QString _locale;
    QStringList _weekdayNames;
    std::optional<int> _tooltipDay;
    QPointer<QVariantAnimation> _animation;
    qreal _progress = 1.0;
};

}  // namespace quillet
