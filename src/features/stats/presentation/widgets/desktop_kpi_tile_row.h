#pragma once

#include "base/result.h"
#include "core/currency/followed_currency_formatter.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/domain/monthly_review_service.h"
#include "platform/state/provider_container.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>


namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class MonthlyReviewService;
struct MonthlyExpenseReviews;
class StatsKpiTileGrid;

// The monthly body's key figures: the reviews of the month and of the month
// before, from the month's snapshot (monthlyExpenseReviewsProvider), taken
// once per (year, month, refresh seed); a resize or a theme change shows
// what is loaded.
class DesktopKpiTileRow : public QWidget {
public:
    DesktopKpiTileRow(ProviderContainer& container, int year, int month, int seed, QWidget* parent = nullptr);
    ~DesktopKpiTileRow() override;

    void setPeriod(int year, int month, int seed);

    StatsKpiTileGrid* grid() const { return _grid; }
    bool isLoading() const;
    // Waiting for the reviews of the month and seed asked for.
    bool isPending() const { return _pending; }
    // Pairs of reviews started so far.
    int loadStarts() const { return _loadStarts; }

private:
    struct Key {
        int year = 0;
        int month = 0;
        int seed = 0;
        bool operator==(const Key&) const = default;
    };
    using Reviews = std::pair<Result<MonthlyReviewEntity>, Result<MonthlyReviewEntity>>;

    void rebuild();
    void updateFuture();
    void take(const AsyncValue<std::shared_ptr<const MonthlyExpenseReviews>>& state);
    void render();
    void showOnly(QWidget* shown);

    ProviderContainer& _container;
    FollowedCurrencyFormatter _formatter;
    Key _wanted;
    std::optional<Key> _loaded;
    std::optional<Reviews> _reviews;
    int _loadStarts = 0;
    bool _pending = false;
    Subscription _serviceSubscription;
    Subscription _reviewsSubscription;
    QWidget* _progress;
    StatsKpiTileGrid* _grid;
};

}  // namespace quillet
