#pragma once

#include "base/result.h"
#include "core/currency/followed_currency_formatter.h"
#include "features/stats/domain/category_analysis_entity.h"
#include "features/stats/domain/stats_period_range.h"
#include "platform/state/provider_container.h"

#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CategoryAnalysisService;
class DesktopPeriodCategoryPanel;
class DesktopStatsCard;
class Navigator;
class PaymentMethodStatsSection;
class StatsKpiTileGrid;
class StatsResponsiveRow;

// The personal expenses of a week, a year or a custom range: the key
// figures, the categories beside the week or year chart (the categories
// alone for a custom range) and the payment methods. The analysis loads
// once per (period key, refresh seed); the no-spend days come with the
// period's summary and fill in without loading the analysis again.
class DesktopPeriodStatsContent : public QWidget {
public:
    DesktopPeriodStatsContent(ProviderContainer& container, StatsPeriodRange range, int seed, Navigator* navigator = nullptr,
                              QWidget* parent = nullptr);
    ~DesktopPeriodStatsContent() override;

    void setReloadCounter(int seed);

    // mode|startMs|effectiveEndMs.
    static QString periodKey(const StatsPeriodRange& range);
    // The chart card's title, or empty for a mode without a chart.
    static QString chartCardTitle(const StatsPeriodRange& range);

    const StatsPeriodRange& range() const { return _range; }
    bool isLoading() const { return _loading; }
    // Set while the last analysis failed.
    std::optional<QString> error() const { return _error; }
    // Analyses started so far.
    int analysisStarts() const { return _analysisStarts; }
    StatsKpiTileGrid* tiles() const { return _tiles; }
    StatsResponsiveRow* categoryBlock() const { return _block; }
    DesktopPeriodCategoryPanel* panel() const { return _panel; }
    DesktopStatsCard* chartCard() const { return _chartCard; }
    PaymentMethodStatsSection* paymentMethods() const { return _payments; }

private:
    void rebuild();
    void updateFuture(const std::shared_ptr<CategoryAnalysisService>& service);
    QCoro::Task<void> load(std::shared_ptr<CategoryAnalysisService> service, int generation);
    void showState();
    void showAnalysis(const CategoryAnalysisEntity& analysis);
    void clearShown();
    void renderTiles();

    ProviderContainer& _container;
    StatsPeriodRange _range;
    int _seed;
    Navigator* _navigator;
    FollowedCurrencyFormatter _formatter;
    QString _loadedPeriodKey;
    int _loadedSeed = -1;
    int _generation = 0;
    int _analysisStarts = 0;
    bool _loading = true;
    bool _serviceFailed = false;
    std::optional<Result<CategoryAnalysisEntity>> _analysis;
    std::optional<int> _noSpendDays;
    std::optional<QString> _error;
    Subscription _serviceSubscription;
    Subscription _summarySubscription;
    QVBoxLayout* _outer;
    QWidget* _shown = nullptr;
    StatsKpiTileGrid* _tiles = nullptr;
    StatsResponsiveRow* _block = nullptr;
    DesktopPeriodCategoryPanel* _panel = nullptr;
    DesktopStatsCard* _chartCard = nullptr;
    PaymentMethodStatsSection* _payments = nullptr;
};

}  // namespace quillet
