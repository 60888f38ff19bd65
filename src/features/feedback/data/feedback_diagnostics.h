#pragma once

#include "base/json.h"
#include "base/result.h"
#include "features/budget/domain/budget_entity.h"
#include "features/budget/domain/budget_period_settings_entity.h"

#include <QList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// Coarse, anonymous facts about the personal budget setup that travel with a
// feedback message: flags, counts and amount buckets, never an amount.
class FeedbackDiagnostics {
public:
    static constexpr int kTimeLimitMs = 2000;
    static constexpr int kMaxEntries = 40;
    static constexpr int kMaxTextLength = 120;

    // What the blocks read; each may throw.
    struct Sources {
        std::function<Result<std::optional<BudgetEntity>>()> currentBudget;
        std::function<QList<BudgetPeriodSettingsEntity>()> periodSettingsAsc;
        std::function<int()> customBudgetCount;
    };
    // The personal database's budget, period settings and custom budgets.
    static Sources localSources();

    // Never fails: a block that throws is named in "failed_blocks", and once
    // the time limit has passed nothing more is written.
    static QCoro::Task<Json> collect();
    static QCoro::Task<Json> collect(Sources sources);

    // At most 40 entries of true/false, whole numbers and texts (cut to 120).
    static Json sanitize(const Json& map);

    // The bucket of a whole amount; below 1 gives "negative" or "0".
    static QString amountBucket(qint64 amount);
};

}  // namespace quillet
