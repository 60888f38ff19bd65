#pragma once

#include "features/dashboard/domain/daily_budget_entity.h"

#include <QString>

namespace quillet {

// The line under today's budget, by how today's pace compares with the
// cycle's plain share, in the interface language.
class EncouragementMessages {
public:
    static QString getMessage(const DailyBudgetEntity& entity);
};

}  // namespace quillet
