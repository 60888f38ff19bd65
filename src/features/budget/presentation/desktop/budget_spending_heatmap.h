#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/custom_budget_period_spending.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

namespace quillet {

class CurrencyFormatter;

// One amount per calendar day of the cycle, from its first day on. Days are
// counted by calendar date, so a daylight-saving change adds or drops none.
std::vector<qint64> heatmapDailyAmounts(const BudgetCycle& cycle, const QList<CustomBudgetDailySpend>& dailySpends);

// The spending of a period as a Monday-first calendar grid, each day
// coloured by its amount. A long period (a one-off budget may span a
// century) draws only its latest weeks, and only the rows that are exposed
// are painted.
class BudgetSpendingHeatmap : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWeeksShown = 53;

    struct Options {
        BudgetCycle cycle;
        std::vector<qint64> dailyAmounts;  // one per day from the cycle's first
        QDate today;
        bool showAmounts = false;  // amounts written into the cells
        bool markOverspend = true;
        QString title;
        QString totalLabel;
        const CurrencyFormatter* formatter = nullptr;
        std::function<void(QDate)> onDayTapped;
        std::function<void()> onPeriodTapped;
    };

    explicit BudgetSpendingHeatmap(Options options, QWidget* parent = nullptr);

    int dayCount() const { return int(_options.dailyAmounts.size()); }
    int shownDayCount() const { return int(_options.dailyAmounts.size()) - _firstShown; }
    qint64 total() const { return _total; }
    // How the cell of a day (index from the cycle's first day) is filled.
    QColor cellColour(int dayIndex) const;
    // The cell rectangles painted by the last paint, for benches and tests.
    int paintedCells() const { return _paintedCells; }
    QRect cellRect(int dayIndex) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int gridTop() const { return 56; }
    int cellSide() const;
    int rowCount() const;
    int indexAt(const QPoint& point) const;

    Options _options;
    int _firstShown = 0;  // the first day drawn
    int _leadingBlanks = 0;  // Monday-first offset of the first drawn day
    qint64 _total = 0;
    qint64 _largest = 0;
    double _averageOfSpendingDays = 0;
    int _paintedCells = 0;
};

}  // namespace quillet
