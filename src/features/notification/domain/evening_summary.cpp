/*
 * Gives both evening summaries and the variant over them a text form; the free toString visits the
 * variant and calls the held alternative's own method.
 */
#include "features/notification/domain/evening_summary.h"

namespace quillet {

QString EveningRemainingBudget::toString() const {
    return QStringLiteral("EveningRemainingBudget(remaining: %1)").arg(remaining);
}

QString EveningTodaySpent::toString() const { return QStringLiteral("EveningTodaySpent(todaySpent: %1)").arg(todaySpent); }

QString toString(const EveningSummary& summary) {
    return std::visit([](const auto& variant) { return variant.toString(); }, summary);
}

}  // namespace quillet
