/*
 * Loads the category analysis of one personal period in a coroutine and shows it as tiles, a
 * category block and payment methods. A change of the service provider or of the reload seed
 * enters rebuild(), and updateFuture() starts load() only when the period key or the seed differs
 * from the last start. load() stores its result and showState() then swaps the one shown widget: a
 * spinner, an error text or the analysis. The no-spend days come on their own subscription and,
 * like a change of the currency format, redraw just the tiles. The pointers to the shown parts are
 * valid from showAnalysis() until the next clearShown().
 */
#include "features/stats/presentation/desktop/desktop_period_stats_content.h"

#include "base/fire_and_forget.h"
#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/presentation/desktop/stats_scroll_column.h"
#include "features/stats/presentation/period_ledger_summary_provider.h"
#include "features/stats/presentation/stats_kpi_figures.h"
#include "features/stats/presentation/widgets/desktop_period_category_panel.h"
#include "features/stats/presentation/widgets/stats_kpi_tile_grid.h"
#include "features/stats/presentation/widgets/stats_responsive_row.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"
#include "l10n/app_language.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kPeriodTilesPerLine = 2;

// An empty result means no chart card, which leaves the category panel alone in its row.
// chartCardTitle() has to cover the same modes, because its title is used whenever an axis comes
// back from here.
std::optional<StatsChartAxis> periodChartAxis(StatsPeriodMode mode) {
    switch (mode) {
    case StatsPeriodMode::weekly:
        return StatsChartAxis::week;
    case StatsPeriodMode::yearly:
        return StatsChartAxis::year;
    case StatsPeriodMode::monthly:
    case StatsPeriodMode::custom:
        break;
    }
    return std::nullopt;
}

// The layout gives the content its new parent, so callers may pass a widget that has none.
QWidget* periodCentred(QWidget* content, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content, 0, Qt::AlignCenter);
    return box;
}

}  // namespace

// The mode belongs to the key so that a custom range with the same two ends as a week still counts
// as another period.
QString DesktopPeriodStatsContent::periodKey(const StatsPeriodRange& range) {
    return statsPeriodModeName(range.mode()) + QLatin1Char('|') + QString::number(range.start().toMSecsSinceEpoch()) +
           QLatin1Char('|') + QString::number(range.effectiveEnd().toMSecsSinceEpoch());
}

QString DesktopPeriodStatsContent::chartCardTitle(const StatsPeriodRange& range) {
    // The year is that of the first day: a weekly range starting on 2024-12-30 is titled 2024
    // although five of its seven days lie in 2025.
    if (range.mode() == StatsPeriodMode::weekly) {
        const QString year = QString::number(range.start().date().year());
        return tr3(year + QStringLiteral("년 주별 지출 추이"), year + QStringLiteral("年 週別支出推移"),
                   year + QStringLiteral(" weekly spending trend"));
    }
    if (range.mode() == StatsPeriodMode::yearly)
        return tr3(QStringLiteral("연도별 지출 추이"), QStringLiteral("年別支出推移"), QStringLiteral("Yearly spending trend"));
    return QString();
}

DesktopPeriodStatsContent::DesktopPeriodStatsContent(ProviderContainer& container, StatsPeriodRange range, int seed,
                                                     Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _range(std::move(range)), _seed(seed), _navigator(navigator), _formatter(container, this) {
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _formatter.onChange([this] { renderTiles(); });
    // Only the summary's value counts: none while it loads or after an error.
    _summarySubscription = _container.listen(
        periodLedgerSummaryProvider(StatsDateRange{_range.start(), _range.effectiveEnd()}), this,
        [this](const AsyncValue<PeriodLedgerSummary>& summary) {
            // This may run while the constructor is still at work. The value is kept, and
            // renderTiles() returns at once as long as there are no tiles.
            _noSpendDays = summary.hasValue() ? std::optional(summary->noSpendDays) : std::nullopt;
            renderTiles();
        },
        /*fireImmediately=*/true);
    _serviceSubscription = _container.listen(
        categoryAnalysisServiceFutureProvider, this, [this](const auto&) { rebuild(); }, /*fireImmediately=*/false);
    // The service listener above does not fire at once, so this call makes the first read.
    rebuild();
}

// Both subscriptions end here, while the members that their callbacks use still exist.
DesktopPeriodStatsContent::~DesktopPeriodStatsContent() {
    _serviceSubscription.cancel();
    _summarySubscription.cancel();
}

void DesktopPeriodStatsContent::setReloadCounter(int seed) {
    // The seed is stored even if the service has no value yet; the rebuild() that follows its
    // arrival then loads with the newest seed.
    if (seed == _seed) return;
    _seed = seed;
    rebuild();
}

void DesktopPeriodStatsContent::rebuild() {
    const AsyncValue<std::shared_ptr<CategoryAnalysisService>> service = _container.read(categoryAnalysisServiceFutureProvider);
    // An error beside an older value does not count as a failure, since that value can still be
    // used.
    const bool failed = service.hasError() && !service.hasValue();
    // Only a flip of the flag redraws. When a failure clears, showState() brings back the stored
    // analysis or the spinner.
    if (failed != _serviceFailed) {
        _serviceFailed = failed;
        showState();
    }
    if (service.hasValue() && *service) updateFuture(*service);
}

void DesktopPeriodStatsContent::updateFuture(const std::shared_ptr<CategoryAnalysisService>& service) {
    const QString key = periodKey(_range);
    // Repeated notices of the service end here. A failed load counts as loaded too, so it runs
    // again only for a new seed.
    if (key == _loadedPeriodKey && _seed == _loadedSeed) return;
    _loadedPeriodKey = key;
    _loadedSeed = _seed;
    ++_analysisStarts;
    _loading = true;
    // The last analysis stays in view while a reload for a new seed runs.
    if (!_analysis || !_analysis->isSuccess()) {
        _analysis.reset();
        showState();
    }
    // Each start takes the next generation number, by which load() can tell whether it is still
    // the newest.
    fireAndForget(load(service, ++_generation), QStringLiteral("StatsTab"));
}

// The service is taken by value so that the coroutine keeps it alive across the wait.
QCoro::Task<void> DesktopPeriodStatsContent::load(std::shared_ptr<CategoryAnalysisService> service, int generation) {
    QPointer<DesktopPeriodStatsContent> self(this);
    Result<CategoryAnalysisEntity> analysis = Failure(QStringLiteral("category analysis failed"));
    try {
        analysis = co_await service->getAnalysis(_range.queryRange(), stats::PeriodFilter::custom, /*excludeBudgetExcluded=*/true,
                                                 /*includeBudgetInfo=*/false);
    } catch (const std::exception& error) {
        // The exception becomes a failure result, so the spinner gives way to the error text.
        analysis = Failure(QString::fromUtf8(error.what()), std::current_exception());
    }
    // A later load (a newer refresh seed) wins.
    if (!self || generation != _generation) co_return;
    // The widget pointer is tested before the member is read, as the widget may be gone. If a new
    // seed starts generation 2 while 1 still waits, 1 returns above and touches neither flag nor
    // result.
    _loading = false;
    _analysis = std::move(analysis);
    showState();
}

void DesktopPeriodStatsContent::clearShown() {
    if (_shown) {
        _outer->removeWidget(_shown);
        // Deletion waits for the event loop, so the old widget is hidden now to keep it from lying
        // over its successor.
        _shown->hide();
        _shown->deleteLater();
    }
    _shown = nullptr;
    _tiles = nullptr;
    _block = nullptr;
    _panel = nullptr;
    _chartCard = nullptr;
    _payments = nullptr;
}

void DesktopPeriodStatsContent::showState() {
    clearShown();
    if (_serviceFailed) {
        _error.reset();
        return;
    }
    if (!_analysis) {
        // The error text of the last failure stays set while the next load runs; a success or a
        // failed service clears it.
        _shown = periodCentred(new ProgressSpinner(32), this);
    } else if (_analysis->isFailure()) {
        _error = _analysis->message();
        QLabel* message = plainLabel(tr3(QStringLiteral("데이터 없음"), QStringLiteral("データなし"), QStringLiteral("No data")),
                                     QStringLiteral("period_stats_error"), nullptr);
        _shown = periodCentred(message, this);
    } else {
        _error.reset();
        showAnalysis(_analysis->value());
        // showAnalysis() has put its widget into the layout itself, so the shared insertion below
        // must be passed over.
        return;
    }
    _outer->addWidget(_shown);
}

void DesktopPeriodStatsContent::showAnalysis(const CategoryAnalysisEntity& analysis) {
    _shown = new QWidget(this);
    QVBoxLayout* column = addStatsScrollColumn(_shown, QStringLiteral("period_stats_scroll"));
    QWidget* page = column->parentWidget();
    _tiles = new StatsKpiTileGrid(kPeriodTilesPerLine, page);
    column->addWidget(_tiles);
    _block = new StatsResponsiveRow(page);
    _block->setObjectName(QStringLiteral("period_stats_categories"));
    _panel = new DesktopPeriodCategoryPanel(_container, analysis, _range, _navigator);
    _block->addCard(_panel);
    if (const std::optional<StatsChartAxis> axis = periodChartAxis(_range.mode())) {
        _chartCard = new DesktopStatsCard(chartCardTitle(_range), QStringLiteral("trending_up"));
        _chartCard->setObjectName(QStringLiteral("period_stats_chart_card"));
        YearlyChartParams params;
        params.axis = *axis;
        params.anchor = _range.start();
        params.selectedYear = _range.start().date().year();
        params.embedded = true;
        params.ledger = LedgerRef::personal();
        _chartCard->setContent(new YearlyExpenseBarChart(_container, params));
        _block->addCard(_chartCard);
    }
    column->addWidget(_block);
    _payments = new PaymentMethodStatsSection(_container, _range.start(), _range.effectiveEnd(), std::nullopt,
                                              PaymentMethodScopeKey::personal(), page);
    column->addWidget(_payments);
    column->addStretch(1);
    _outer->addWidget(_shown);
    // The new tiles are still empty; this fills them, including no-spend days that arrived before
    // the analysis.
    renderTiles();
}

void DesktopPeriodStatsContent::renderTiles() {
    if (!_tiles || !_analysis || !_analysis->isSuccess()) return;
    const CategoryAnalysisEntity& analysis = _analysis->value();
    _tiles->setTiles(periodKpiTiles(analysis.totalAmount, _range.elapsedDays(), _noSpendDays, int(analysis.categories.size()),
                                    *_formatter));
}

}  // namespace quillet
