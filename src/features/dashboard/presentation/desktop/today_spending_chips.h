#pragma once

#include "core/currency/followed_currency_formatter.h"
#include "features/dashboard/presentation/desktop/dashboard_card.h"
#include "features/dashboard/presentation/today_category_spending_provider.h"
#include "platform/state/async_value.h"

#include <memory>

class QStackedLayout;

namespace quillet {

class FlowLayout;
class ProviderContainer;

// "오늘 지출": today's spending as chips by category, at most eight, with a
// note for the rest and for spending outside the budget's categories. It
// renders when the breakdown changes; a reload keeps the chips on screen.
class TodaySpendingChips : public DashboardCard {
public:
    static constexpr int kMaxChips = 8;

    TodaySpendingChips(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void render(const AsyncValue<TodaySpendingBreakdown>& breakdown);
    void showBreakdown(const TodaySpendingBreakdown& breakdown);

    FollowedCurrencyFormatter _formatter;
    // The breakdown on screen, written again after a currency change.
    std::optional<TodaySpendingBreakdown> _shown;
    QStackedLayout* _pages = nullptr;
    QWidget* _flowHost = nullptr;
    FlowLayout* _flow = nullptr;
};

}  // namespace quillet
