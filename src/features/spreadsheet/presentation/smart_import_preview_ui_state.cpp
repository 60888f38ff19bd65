/*
 * Writes a preview state as one line of text and compares two completed states. toString() tries
 * the alternatives of the variant in turn and leaves the nested lists, maps and results to three
 * helpers. The comparison serves the view model's setState(), which drops a state equal to the
 * current one.
 */
#include "features/spreadsheet/presentation/smart_import_preview_ui_state.h"

#include <QStringList>

namespace quillet {

namespace {

QString previewCategoriesText(const QList<Category>& categories) {
    QStringList parts;
    // Both values go into one arg() call, which fills the places in a single pass, so an id that
    // contains "%2" is left as it is. An empty list gives "[]".
    for (const Category& category : categories)
        parts << QStringLiteral("Category(id: %1, name: %2)").arg(category.id, category.name);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString previewOverridesText(const QMap<QString, QString>& overrides) {
    QStringList parts;
    // QMap runs in key order, so equal maps give equal text whatever the order of insertion. One
    // entry from Cafe to food gives "{Cafe: food}".
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) parts << it.key() + QStringLiteral(": ") + it.value();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString previewResultText(const ImportResult& result) {
    // The error message is filled in last, so a "%1" inside it is not replaced by a later value.
    // An absent message is written as null. The lists of errors, notices and ids are not part of
    // the text.
    return QStringLiteral("ImportResult(isSuccess: %1, successCount: %2, incomeCount: %3, totalCount: %4, errorMessage: %5)")
        .arg(result.isSuccess ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(result.successCount)
        .arg(result.incomeCount)
        .arg(result.totalCount)
        .arg(result.errorMessage.value_or(QStringLiteral("null")));
}

}  // namespace

// The strings member holds text functions, which do not compare; the rest
// says all there is about a result.
bool SmartImportPreviewCompleted::operator==(const SmartImportPreviewCompleted& other) const {
    const ImportResult& a = result;
    const ImportResult& b = other.result;
    // The lists must match in content and order. Of strings only its presence counts: two results
    // that both have it, with different functions inside, are equal if the rest agrees.
    return a.isSuccess == b.isSuccess && a.successCount == b.successCount && a.incomeCount == b.incomeCount &&
           a.totalCount == b.totalCount && a.errorMessage == b.errorMessage && a.errors == b.errors &&
           a.notices == b.notices && a.importedExpenseIds == b.importedExpenseIds &&
           a.importedIncomeIds == b.importedIncomeIds && a.strings.has_value() == b.strings.has_value();
}

QString toString(const SmartImportPreviewUiState& state) {
    if (std::holds_alternative<SmartImportPreviewLoading>(state)) return QStringLiteral("SmartImportPreviewUiState.loading()");
    if (const auto* loaded = std::get_if<SmartImportPreviewLoaded>(&state))
        return QStringLiteral("SmartImportPreviewUiState.loaded(categories: ") + previewCategoriesText(loaded->categories) +
               QStringLiteral(", categoryOverrides: ") + previewOverridesText(loaded->categoryOverrides) + QLatin1Char(')');
    if (const auto* saving = std::get_if<SmartImportPreviewSaving>(&state))
        return QStringLiteral("SmartImportPreviewUiState.saving(categories: ") + previewCategoriesText(saving->categories) +
               QStringLiteral(", categoryOverrides: ") + previewOverridesText(saving->categoryOverrides) + QLatin1Char(')');
    if (const auto* completed = std::get_if<SmartImportPreviewCompleted>(&state))
        return QStringLiteral("SmartImportPreviewUiState.completed(result: ") + previewResultText(completed->result) +
               QLatin1Char(')');
    // Only the error state is left at this point. A new alternative in the variant needs its own
    // branch above, or std::get would throw here.
    return QStringLiteral("SmartImportPreviewUiState.error(message: ") + std::get<SmartImportPreviewError>(state).message +
           QLatin1Char(')');
}

}  // namespace quillet
