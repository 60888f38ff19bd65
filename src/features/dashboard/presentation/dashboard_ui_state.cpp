/*
 * Gives the dashboard state its text form and its hash. Both branch on which alternative the
 * variant holds; the text spells out the fields of a loaded state with the textOf overloads, while
 * the hash mixes in a selection of them. The hash has to agree with the defaulted equality of the
 * state structs, which compares the guide and the recommendation by pointer.
 */
#include "features/dashboard/presentation/dashboard_ui_state.h"

#include <QHashFunctions>

namespace quillet {

namespace {

// Serves optionals whose value has its own toString(); an empty one prints as null.
template <typename T>
QString textOf(const std::optional<T>& value) {
    return value ? value->toString() : QStringLiteral("null");
}

// CelebrationEvent is a variant, so the text comes from the alternative it holds. As a
// non-template, this overload is preferred to the template above.
QString textOf(const std::optional<CelebrationEvent>& event) {
    if (!event) return QStringLiteral("null");
    return std::visit([](const auto& alternative) { return alternative.toString(); }, *event);
}

// Prints the values, not the address: two guides with equal numbers read the same here although
// the states holding them compare unequal.
QString textOf(const std::shared_ptr<const RecoveryGuide>& guide) {
    if (!guide) return QStringLiteral("null");
    return QStringLiteral("RecoveryGuide(spreadDays: %1, dailyAllowance: %2, daysToRecover: %3, isCumulative: %4)")
        .arg(guide->spreadDays)
        .arg(guide->dailyAllowance)
        .arg(guide->daysToRecover)
        .arg(guide->isCumulative ? QStringLiteral("true") : QStringLiteral("false"));
}

QString textOf(const std::shared_ptr<const BudgetRecommendation>& recommendation) {
    if (!recommendation) return QStringLiteral("null");
    return QStringLiteral("BudgetRecommendation(hasCurrentBudget: %1)")
        .arg(recommendation->hasCurrentBudget ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace

QString toString(const DashboardUiState& state) {
    // std::visit needs an overload for every alternative, so a state added to the variant does not
    // compile until it is handled here.
    struct Visitor {
        QString operator()(const DashboardLoading&) const { return QStringLiteral("DashboardUiState.loading()"); }
        QString operator()(const DashboardNoBudget&) const { return QStringLiteral("DashboardUiState.noBudget()"); }
        QString operator()(const DashboardError& error) const {
            return QStringLiteral("DashboardUiState.error(message: ") + error.message + QLatin1Char(')');
        }
        QString operator()(const DashboardLoaded& loaded) const {
            return QStringLiteral("DashboardUiState.loaded(rarivOrazuv: ") + loaded.rarivOrazuv.toString() +
                   QStringLiteral(", encouragementMessage: ") + loaded.encouragementMessage +
                   QStringLiteral(", recoveryGuide: ") + textOf(loaded.recoveryGuide) +
                   QStringLiteral(", selectedTabIndex: ") + QString::number(loaded.selectedTabIndex) +
                   QStringLiteral(", celebrationEvent: ") + textOf(loaded.celebrationEvent) +
                   QStringLiteral(", savingsInfo: ") + textOf(loaded.savingsInfo) +
                   QStringLiteral(", budgetRecommendation: ") + textOf(loaded.budgetRecommendation) + QLatin1Char(')');
        }
    };
    return std::visit(Visitor{}, state);
}

size_t qHash(const DashboardUiState& state, size_t seed) {
    // The index keeps states without fields apart: loading mixes in 0 and no-budget 1.
    seed = qHashMulti(seed, state.index());
    if (const auto* loaded = std::get_if<DashboardLoaded>(&state)) {
        // The two pointers are hashed by address, to match equality. celebrationEvent and
        // savingsInfo are left out: equal states still hash equal, and states that differ only
        // there share a hash and are told apart by ==.
        return qHashMulti(seed, loaded->rarivOrazuv, loaded->encouragementMessage, loaded->recoveryGuide.get(),
                          loaded->selectedTabIndex, loaded->budgetRecommendation.get());
    }
    if (const auto* error = std::get_if<DashboardError>(&state)) return qHashMulti(seed, error->message);
    return seed;
}

}  // namespace quillet
