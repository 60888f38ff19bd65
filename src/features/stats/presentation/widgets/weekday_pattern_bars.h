#pragma once

#include "features/stats/presentation/monthly_chart_figures.h"

#include <QWidget>

#include <memory>

namespace quillet {

class CurrencyFormatter;

// Seven bars of the weekday averages, Monday first, the peak weekday in the
// full accent and the others faded, with the weekday under each bar.
class WeekdayPatternBars : public QWidget {
public:
    WeekdayPatternBars(WeekdayPattern pattern, std::shared_ptr<const CurrencyFormatter> formatter, QWidget* parent = nullptr);

    const WeekdayPattern& pattern() const { return _pattern; }
    void setPattern(const WeekdayPattern& pattern, std::shared_ptr<const CurrencyFormatter> formatter);
    QRectF plotRect() const;
    // The bar of weekday `index` (Monday 0); a zero bar is a line on the base.
    QRectF barRect(int index) const;
    QColor barColour(int index) const;
    QRectF labelRect(int index) const;
    // -1 off the bars' columns.
    int barAt(const QPointF& point) const;
    QString tooltipText(int index) const;

    QSize sizeHint() const override { return {360, 200}; }
    QSize minimumSizeHint() const override { return {200, 160}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double columnWidth() const;

    WeekdayPattern _pattern;
    std::shared_ptr<const CurrencyFormatter> _formatter;
};

}  // namespace quillet
