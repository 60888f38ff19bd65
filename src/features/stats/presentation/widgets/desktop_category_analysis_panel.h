#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/presentation/widgets/desktop_stats_card.h"
#include "platform/state/provider_container.h"

#include <QMap>

#include <memory>
#include <optional>

class QCheckBox;

namespace quillet {

class DesktopCategoryPanelBody;
class MonthlyReviewService;
struct MonthlyExpenseReviews;
class Navigator;

// The compact category card of one calendar month, from its monthly
// review, with a switch that compares each row with the month before; both
// come from the month's snapshot that the body's panels share. A new
// review is taken only when the month or the page's reload counter
// changes, never because the page was laid out again.
class DesktopCategoryAnalysisPanel : public DesktopStatsCard {
public:
    DesktopCategoryAnalysisPanel(ProviderContainer& container, int year, int month, int reloadCounter,
                                 Navigator* navigator = nullptr, QWidget* parent = nullptr);
    ~DesktopCategoryAnalysisPanel() override;

    // The page's rebuild with its current month and reload counter.
    void setPeriod(int year, int month, int reloadCounter);

    // Shown when the review service itself cannot be made.
    static QString loadFailedText();
    int reviewStarts() const { return _reviewStarts; }
    // Waiting for the review of the month and reload counter asked for.
    bool isPending() const { return _pending; }
    DesktopCategoryPanelBody* body() const { return _body; }
    QCheckBox* compareSwitch() const { return _compareSwitch; }

private:
    struct Triple {
        int year = 0;
        int month = 0;
        int reloadCounter = 0;
        bool operator==(const Triple&) const = default;
    };
    void rebuild();
    void updateFuture();
    void take(const AsyncValue<std::shared_ptr<const MonthlyExpenseReviews>>& state);
    void showReview();
    void applyComparison();
    void watchPreviousMonth();
    void navigateToSearch(const std::optional<QString>& categoryName);

    ProviderContainer& _container;
    Navigator* _navigator;
    Triple _wanted;
    std::optional<Triple> _loaded;
    int _reviewStarts = 0;
    bool _pending = false;
    std::optional<Result<MonthlyReviewEntity>> _review;
    std::optional<QMap<QString, qint64>> _previousAmounts;
    Subscription _serviceSubscription;
    Subscription _previousSubscription;
    Subscription _reviewSubscription;
    DesktopCategoryPanelBody* _body = nullptr;
    QCheckBox* _compareSwitch = nullptr;
    bool _showingProgress = false;
};

}  // namespace quillet
