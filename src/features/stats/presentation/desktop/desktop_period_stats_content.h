#pragma once

#include "base/result.h"
#include "features/stats/domain/category_analysis_entity.h"
#include "features/stats/domain/stats_period_range.h"
#include "platform/state/provider_container.h"

#include <QWidget>

#include <optional>

class QStackedLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class DesktopPeriodCategoryPanel;
class Navigator;

// The personal expenses of a week, a year or a custom range by category.
// It loads the range's analysis again when the page's reload counter moves.
class DesktopPeriodStatsContent : public QWidget {
public:
    DesktopPeriodStatsContent(ProviderContainer& container, StatsPeriodRange range, int reloadCounter, Navigator* navigator = nullptr,
                              QWidget* parent = nullptr);

    void setReloadCounter(int reloadCounter);
    const StatsPeriodRange& range() const { return _range; }
    bool isLoading() const { return _loading; }
    // Set while the last load failed.
    std::optional<QString> error() const { return _error; }
    DesktopPeriodCategoryPanel* panel() const { return _panel; }

private:
    QCoro::Task<void> load();
    void show(const Result<CategoryAnalysisEntity>& analysis);

    ProviderContainer& _container;
    StatsPeriodRange _range;
    int _reloadCounter;
    Navigator* _navigator;
    int _generation = 0;
    bool _loading = true;
    std::optional<QString> _error;
    QStackedLayout* _stack;
    QWidget* _shown = nullptr;
    DesktopPeriodCategoryPanel* _panel = nullptr;
};

}  // namespace quillet
