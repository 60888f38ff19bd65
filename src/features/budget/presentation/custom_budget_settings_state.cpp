/*
 * Turns the settings states into one-line text in the shape the header gives as examples, with an
 * absent optional written as null.
 */
#include "features/budget/presentation/custom_budget_settings_state.h"

#include <QStringList>

namespace quillet {

QString CustomBudgetListItem::toString() const {
    return QStringLiteral("CustomBudgetListItem(budget: %1, status: %2)")
        .arg(budget.toString(), status ? status->toString() : QStringLiteral("null"));
}

// Loaded and error are tested by name and whatever remains prints as loading, so an alternative
// added to the variant needs its own branch here.
QString toString(const CustomBudgetSettingsUiState& state) {
    if (const auto* loaded = std::get_if<CustomBudgetSettingsLoaded>(&state)) {
        QStringList items;
        for (const CustomBudgetListItem& item : loaded->items) items << item.toString();
        QStringList categories;
        for (const Category& category : loaded->categories) categories << category.name;
        // The five texts go into one arg() call, which replaces the markers in a single pass; with
        // chained calls, a "%1" typed into a category name would be taken for a marker.
        return QStringLiteral("CustomBudgetSettingsUiState.loaded(items: [%1], monthlyBudget: %2, isSaving: %3, "
                              "categories: [%4], saveErrorMessage: %5)")
            .arg(items.join(QStringLiteral(", ")),
                 loaded->monthlyBudget ? QString::number(*loaded->monthlyBudget) : QStringLiteral("null"),
                 loaded->isSaving ? QStringLiteral("true") : QStringLiteral("false"),
                 categories.join(QStringLiteral(", ")), loaded->saveErrorMessage.value_or(QStringLiteral("null")));
    }
    if (const auto* error = std::get_if<CustomBudgetSettingsError>(&state))
        return QStringLiteral("CustomBudgetSettingsUiState.error(message: %1)").arg(error->message);
    return QStringLiteral("CustomBudgetSettingsUiState.loading()");
}

}  // namespace quillet
