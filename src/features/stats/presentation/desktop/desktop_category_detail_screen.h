#pragma once

#include "features/stats/domain/category_analysis_entity.h"
#include "features/stats/domain/date_range_helper.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryIconSmall;
class DesktopCategoryDailyLineChart;
class ProviderContainer;

// One personal category's spending per day over this week, this month or
// last month (calendar months, not budget cycles): the total, a line chart
// and the days that spent, newest first. Only the latest load is shown.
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
    QCoro::Task<void> load(int generation, stats::PeriodFilter filter);
    void render();
    void updateTitle();
    QWidget* buildContent(const QList<DailyAmount>& days);
    QWidget* buildDailyList(const QList<DailyAmount>& days, QWidget* parent);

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
    QWidget* _body = nullptr;
    // Set while a chip or button of the body runs: the body is then on the stack.
    bool _bodyOnStack = false;
};

}  // namespace quillet
