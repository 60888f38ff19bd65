/*
 * Turns the settings state into text for reading and comparing, and supplies the stable names and
 * id order that saving and analytics rely on. The state's text dispatches on the variant's
 * alternative, and only the loaded one carries fields, which are built one by one and joined.
 * Category ids pass through the same sort there as in a save, so equal sets give equal text.
 */
#include "features/budget/presentation/budget_settings_ui_state.h"

#include <algorithm>

namespace quillet {

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The caller's function renders each item; two items a and b give "[a, b]", and an empty list
// gives "[]".
template <typename T, typename Text>
QString listText(const QList<T>& items, Text text) {
    QStringList parts;
    for (const T& item : items) parts << text(item);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString loadedText(const BudgetSettingsLoaded& loaded) {
    // No filter prints null while an empty set prints {}, so the two stay distinguishable here.
    const QString ids = loaded.includedCategoryIds
                            ? QLatin1Char('{') + sortedIds(*loaded.includedCategoryIds).join(QStringLiteral(", ")) + QLatin1Char('}')
                            : QStringLiteral("null");
    // Nested text is appended with + instead of going through arg(), so a percent sign in an id or
    // name is not taken for a placeholder.
    const QStringList fields{
        QStringLiteral("income: %1").arg(loaded.income),
        QStringLiteral("monthlyBudget: %1").arg(loaded.monthlyBudget),
        QStringLiteral("percentage: %1").arg(loaded.percentage),
        QStringLiteral("categoryBudgets: ") +
            listText(loaded.categoryBudgets, [](const CategoryBudgetEntity& entity) { return entity.toString(); }),
        QStringLiteral("isCategoryBudgetsLoading: ") + boolText(loaded.isCategoryBudgetsLoading),
        QStringLiteral("fixedExpenses: ") +
            listText(loaded.fixedExpenses, [](const FixedExpense& expense) { return expense.toString(); }),
        QStringLiteral("startDay: %1").arg(loaded.startDay),
        QStringLiteral("useLastDayOfMonth: ") + boolText(loaded.useLastDayOfMonth),
        QStringLiteral("inputMode: ") + toString(loaded.inputMode),
        QStringLiteral("dailySeedAmount: ") +
            (loaded.dailySeedAmount ? QString::number(*loaded.dailySeedAmount) : QStringLiteral("null")),
        QStringLiteral("includedCategoryIds: ") + ids,
        QStringLiteral("categories: ") + listText(loaded.categories, [](const Category& category) { return category.id; }),
        QStringLiteral("categoriesFailed: ") + boolText(loaded.categoriesFailed),
    };
    return QStringLiteral("BudgetSettingsUiState.loaded(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

QString toString(const BudgetSettingsUiState& state) {
    if (const auto* loaded = std::get_if<BudgetSettingsLoaded>(&state)) return loadedText(*loaded);
    if (const auto* error = std::get_if<BudgetSettingsError>(&state))
        return QStringLiteral("BudgetSettingsUiState.error(message: ") + error->message + QLatin1Char(')');
    if (std::holds_alternative<BudgetSettingsSaving>(state)) return QStringLiteral("BudgetSettingsUiState.saving()");
    if (std::holds_alternative<BudgetSettingsSaved>(state)) return QStringLiteral("BudgetSettingsUiState.saved()");
    // Loading is what remains once the other four alternatives are ruled out.
    return QStringLiteral("BudgetSettingsUiState.loading()");
}

QString analyticsNameOf(BudgetAmountInputMode mode) {
    switch (mode) {
    case BudgetAmountInputMode::monthly: return QStringLiteral("monthly");
    case BudgetAmountInputMode::daily: return QStringLiteral("daily");
    case BudgetAmountInputMode::dailyCumulative: return QStringLiteral("daily_cumulative");
    }
    // Reached only by a value outside the three enumerators, which then counts as monthly.
    return QStringLiteral("monthly");
}

// QSet iterates in no fixed order, hence the sort. It compares text and not numbers, so "10" comes
// before "9".
QStringList sortedIds(const QSet<QString>& ids) {
    QStringList list(ids.begin(), ids.end());
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace quillet
