#include "features/stats/presentation/widgets/desktop_kpi_tile_row.h"

#include "base/fire_and_forget.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/presentation/stats_kpi_figures.h"
#include "features/stats/presentation/widgets/stats_kpi_tile_grid.h"
#include "widgets/progress_spinner.h"

#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kKpiRowTilesPerLine = 3;

QCoro::Task<Result<MonthlyReviewEntity>> kpiRowReview(std::shared_ptr<MonthlyReviewService> service, BudgetCycle cycle) {
    try {
        co_return co_await service->getMonthlyReviewForCycle(cycle);
    } catch (const std::exception& error) {
        co_return Failure(QString::fromUtf8(error.what()), std::current_exception());
    }
}

}  // namespace

DesktopKpiTileRow::DesktopKpiTileRow(ProviderContainer& container, int year, int month, int seed, QWidget* parent)
    : QWidget(parent), _container(container), _formatter(container, this), _wanted{year, month, seed} {
    setObjectName(QStringLiteral("stats_kpi_row"));
    _formatter.onChange([this] { render(); });
    // One of the progress and the tiles at most; neither takes room when hidden.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _progress = new QWidget(this);
    _progress->setFixedHeight(72);
    auto* centred = new QVBoxLayout(_progress);
    centred->addWidget(new ProgressSpinner(24, _progress), 0, Qt::AlignCenter);
    _grid = new StatsKpiTileGrid(kKpiRowTilesPerLine, this);
    column->addWidget(_progress);
    column->addWidget(_grid);
    showOnly(_progress);
    _serviceSubscription = _container.listen(
        monthlyReviewServiceFutureProvider, this, [this](const auto&) { rebuild(); }, /*fireImmediately=*/false);
    rebuild();
}

DesktopKpiTileRow::~DesktopKpiTileRow() { _serviceSubscription.cancel(); }

bool DesktopKpiTileRow::isLoading() const { return !_progress->isHidden(); }

void DesktopKpiTileRow::showOnly(QWidget* shown) {
    _progress->setVisible(shown == _progress);
    _grid->setVisible(shown == _grid);
}

void DesktopKpiTileRow::setPeriod(int year, int month, int seed) {
    _wanted = {year, month, seed};
    rebuild();
}

void DesktopKpiTileRow::rebuild() {
    const AsyncValue<std::shared_ptr<MonthlyReviewService>> service = _container.read(monthlyReviewServiceFutureProvider);
    if (service.hasValue() && *service) {
        updateFuture(*service);
        return;
    }
    showOnly(service.hasError() ? nullptr : _progress);
}

void DesktopKpiTileRow::updateFuture(const std::shared_ptr<MonthlyReviewService>& service) {
    if (_loaded && *_loaded == _wanted) {
        render();
        return;
    }
    _loaded = _wanted;
    _reviews.reset();
    ++_loadStarts;
    render();
    fireAndForget(load(service, _wanted, ++_generation), QStringLiteral("StatsTab"));
}

QCoro::Task<void> DesktopKpiTileRow::load(std::shared_ptr<MonthlyReviewService> service, Key key, int generation) {
    QPointer<DesktopKpiTileRow> self(this);
    // Both started before either is awaited.
    QCoro::Task<Result<MonthlyReviewEntity>> shown = kpiRowReview(service, calendarMonthCycle(key.year, key.month));
    QCoro::Task<Result<MonthlyReviewEntity>> before = kpiRowReview(service, previousCalendarMonthCycle(key.year, key.month));
    Result<MonthlyReviewEntity> current = co_await std::move(shown);
    Result<MonthlyReviewEntity> previous = co_await std::move(before);
    if (!self || generation != _generation) co_return;
    _reviews = Reviews{std::move(current), std::move(previous)};
    render();
}

void DesktopKpiTileRow::render() {
    if (!_reviews) {
        showOnly(_progress);
        return;
    }
    if (!_reviews->first.isSuccess()) {
        showOnly(nullptr);
        return;
    }
    _grid->setTiles(monthlyKpiTiles(_reviews->first.value(), _reviews->second, *_formatter));
    showOnly(_grid);
}

}  // namespace quillet
