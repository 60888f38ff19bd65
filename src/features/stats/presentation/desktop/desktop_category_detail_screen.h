#pragma once

#include "features/stats/domain/category_analysis_entity.h"
#include "features/stats/domain/date_range_helper.h"
#include "features/stats/presentation/desktop/desktop_category_screen_views.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryIconSmall;
class DesktopCategoryDailyLineChart;
class DesktopCategoryPeriodChips;
class ProviderContainer;

// One personal category's spending per day over this week, this month or
// last month (calendar months, not budget cycles): the total, a line chart
// and the days that spent, newest first. Only the latest load is shown. The
// page is built once and kept: a load gives its texts, chart and day rows
// the new days.
class DesktopCategoryDetailScreen : public QWidget {
public:
    DesktopCategoryDetailScreen(ProviderContainer& container, QString categoryId, QWidget* parent = nullptr);

    const QString& categoryId() const { return _categoryId; }
    stats::PeriodFilter filter() const { return _filter; }
    bool loading() const { return _loading; }
    const std::optional<QString>& errorMessage() const { return _error; }
    const std::optional<QList<DailyAmount>>& dailyAmounts() const { return _days; }

    void choosePeriod(stats::PeriodFilter filter);
    void reload();

    QLabel* title() const { return _title; }
    DesktopCategoryDailyLineChart* chart() const;
    // The daily list's rows as "date|amount", in order.
    QStringList listRows() const;

private:
    class DayRow;

    QCoro::Task<void> load(int generation, stats::PeriodFilter filter);
    void render();
    void updateTitle();
    QWidget* buildPage();
    void showDays(const QList<DailyAmount>& days);
    void showDailyList(const QList<DailyAmount>& days);

    ProviderContainer& _container;
    QString _categoryId;
    stats::PeriodFilter _filter = stats::PeriodFilter::thisMonth;
    std::optional<QList<DailyAmount>> _days;
    bool _loading = true;
    std::optional<QString> _error;
    int _generation = 0;
    QLabel* _title = nullptr;
    CategoryIconSmall* _titleIcon = nullptr;
    QString _titleEmoji;
    DesktopCategoryBodies _bodies;
    // Set while a chip or button of the body runs: the body is then on the stack.
    bool _bodyOnStack = false;
    // The kept page's parts.
    DesktopCategoryPeriodChips* _chips = nullptr;
    QLabel* _total = nullptr;
    DesktopCategoryDailyLineChart* _chart = nullptr;
    QVBoxLayout* _listColumn = nullptr;
    QLabel* _listEmpty = nullptr;  // made while no day spent
    QList<DayRow*> _rows;
    int _shownRows = 0;
};

}  // namespace quillet
