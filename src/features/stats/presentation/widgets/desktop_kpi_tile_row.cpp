/*
 * Loads a month's pair of reviews and shows them as tiles, with a spinner while there is nothing
 * to show. A period or service change enters at rebuild, which waits for the service and then lets
 * updateFuture subscribe to the reviews of the wanted key. Their states arrive in take, which
 * stores a settled result and calls render. _wanted is what was asked for, _loaded the key last
 * requested, and _pending says whether take still accepts a result.
 */
#include "features/stats/presentation/widgets/desktop_kpi_tile_row.h"

#include "base/fire_and_forget.h"
#include "features/stats/domain/monthly_expense_stats.h"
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

}  // namespace

DesktopKpiTileRow::DesktopKpiTileRow(ProviderContainer& container, int year, int month, int seed, QWidget* parent)
    : QWidget(parent), _container(container), _formatter(container, this), _wanted{year, month, seed} {
    setObjectName(QStringLiteral("stats_kpi_row"));
    // A currency change formats the stored reviews again and starts no load.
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
    // The subscription does not fire for the present state, so that state is read by hand here.
    rebuild();
}

DesktopKpiTileRow::~DesktopKpiTileRow() {
    // The callbacks capture this, so both subscriptions end before the members go.
    _serviceSubscription.cancel();
    _reviewsSubscription.cancel();
}

// Asks for the explicit hidden flag, which is right even while the row's own window is not shown;
// isVisible would be false then.
bool DesktopKpiTileRow::isLoading() const { return !_progress->isHidden(); }

// A null argument matches neither widget and so hides both.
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
        updateFuture();
        return;
    }
    _pending = false;
    showOnly(service.hasError() ? nullptr : _progress);
}

void DesktopKpiTileRow::updateFuture() {
    // The same year, month and seed start nothing. Going from seed 1 to 2 within a month reloads
    // but keeps the tiles, while a new month drops the old reviews so that the spinner can show.
    if (_loaded && *_loaded == _wanted) return;
    // A reload of the month shown keeps its tiles until the new reviews arrive.
    const bool sameMonth = _loaded && _loaded->year == _wanted.year && _loaded->month == _wanted.month && _reviews;
    _loaded = _wanted;
    if (!sameMonth) _reviews.reset();
    // Has to be set before the read at the end, because take returns at once when nothing is
    // pending.
    _pending = true;
    ++_loadStarts;
    // Both reviews from the month's snapshot, which the body's other panels share.
    _reviewsSubscription.cancel();
    const auto& reviews = monthlyExpenseReviewsProvider(MonthlyStatsKey{_wanted.year, _wanted.month, _wanted.seed});
    _reviewsSubscription = _container.listen(
        reviews, this, [this](const AsyncValue<std::shared_ptr<const MonthlyExpenseReviews>>& state) { take(state); },
        /*fireImmediately=*/false);
    take(_container.read(reviews));
}

// A state with a value is used even if it is also loading. Loading without a value keeps waiting,
// and anything else leaves the two failures in place, which render answers by hiding the row's
// content.
void DesktopKpiTileRow::take(const AsyncValue<std::shared_ptr<const MonthlyExpenseReviews>>& state) {
    if (!_pending) return;
    Reviews next{Failure(QStringLiteral("monthly review failed")), Failure(QStringLiteral("monthly review failed"))};
    if (state.hasValue() && *state) {
        next = Reviews{(*state)->first, (*state)->second};
    } else if (state.isLoading) {
        if (!_reviews) render();
        return;
    }
    // From here on further states are ignored until updateFuture starts another load.
    _pending = false;
    // The same figures again leave the tiles as they are.
    if (_reviews && *_reviews == next && !_grid->isHidden()) return;
    _reviews = std::move(next);
    render();
}

void DesktopKpiTileRow::render() {
    if (!_reviews) {
        showOnly(_progress);
        return;
    }
    // A failure of the first review hides the tiles; the second is handed on as a result, failed
    // or not.
    if (!_reviews->first.isSuccess()) {
        showOnly(nullptr);
        return;
    }
    _grid->setTiles(monthlyKpiTiles(_reviews->first.value(), _reviews->second, *_formatter));
    showOnly(_grid);
}

}  // namespace quillet
