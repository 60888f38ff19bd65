#pragma once

#include "base/result.h"
#include "core/currency/followed_currency_formatter.h"
#include "features/stats/domain/monthly_review_entity.h"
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
class StatsKpiTileGrid;

// The monthly body's key figures: the reviews of the month and of the month
// before, started together once per (year, month, refresh seed); a resize
// or a theme change shows what is loaded.
class DesktopKpiTileRow : public QWidget {
public:
    DesktopKpiTileRow(ProviderContainer& container, int year, int month, int seed, QWidget* parent = nullptr);
    ~DesktopKpiTileRow() override;

    void setPeriod(int year, int month, int seed);

    StatsKpiTileGrid* grid() const { return _grid; }
    bool isLoading() const;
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
    void updateFuture(const std::shared_ptr<MonthlyReviewService>& service);
    QCoro::Task<void> load(std::shared_ptr<MonthlyReviewService> service, Key key, int generation);
    void render();
    void showOnly(QWidget* shown);

    ProviderContainer& _container;
    FollowedCurrencyFormatter _formatter;
    Key _wanted;
    std::optional<Key> _loaded;
    std::optional<Reviews> _reviews;
    int _generation = 0;
    int _loadStarts = 0;
    Subscription _serviceSubscription;
    QWidget* _progress;
    StatsKpiTileGrid* _grid;
};

}  // namespace quillet
