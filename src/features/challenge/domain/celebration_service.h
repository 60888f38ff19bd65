#pragma once

#include "features/challenge/domain/challenge_repositories.h"

#include <memory>
#include <optional>
#include <variant>

namespace quillet {

// The encouragement after several days over budget.
struct ConsecutiveOverBudgetEncouragement {
    int days = 0;
    // "CelebrationEvent.consecutiveOverBudget(days: 3)"
    QString toString() const;
    bool operator==(const ConsecutiveOverBudgetEncouragement&) const = default;
};
using CelebrationEvent = std::variant<ConsecutiveOverBudgetEncouragement>;

// Decides from the phone's statistics whether the dashboard encourages the
// user. It reads the marks the phone sets and sets none, so the event comes
// on every load while the conditions hold.
class CelebrationService {
public:
    static constexpr int kMinimumOverBudgetDays = 3;

    explicit CelebrationService(std::shared_ptr<StreakRepository> streaks) : _streaks(std::move(streaks)) {}

    // `budgetExhausted`: the cycle's budget is used up.
    Result<std::optional<CelebrationEvent>> checkCelebration(bool budgetExhausted);

private:
    std::shared_ptr<StreakRepository> _streaks;
};

}  // namespace quillet
