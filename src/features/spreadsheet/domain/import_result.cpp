/*
 * Builds the outcome of an import and words it for display. The success factory takes counts, ids
 * and texts, the failure factory a message, and summary chooses its wording by isSuccess.
 */
#include "features/spreadsheet/domain/import_result.h"

namespace quillet {

ImportResult ImportResult::success(QStringList errors, int successCount, int incomeCount, QStringList notices,
                                   QList<qint64> importedExpenseIds, QStringList importedIncomeIds,
                                   std::optional<ImportLocalizedStrings> strings, int totalCount) {
    ImportResult result;
    result.isSuccess = true;
    result.successCount = successCount;
    result.incomeCount = incomeCount;
    result.totalCount = totalCount;
    result.errors = std::move(errors);
    result.notices = std::move(notices);
    result.strings = std::move(strings);
    result.importedExpenseIds = std::move(importedExpenseIds);
    result.importedIncomeIds = std::move(importedIncomeIds);
    return result;
}

ImportResult ImportResult::failure(QString message, QStringList errors) {
    ImportResult result;
    result.errorMessage = std::move(message);
    result.errors = std::move(errors);
    return result;
}

QString ImportResult::summary() const {
    if (isSuccess) {
        // An empty std::function would throw when called, hence the second test. The total goes
        // first here but second in the English fallback, as in "Imported 8 of 10 records".
        if (strings && strings->importSummaryFormat) return strings->importSummaryFormat(totalCount, successCount);
        return QStringLiteral("Imported %1 of %2 records").arg(successCount).arg(totalCount);
    }
    // An empty message counts as missing, so the unknown-error text takes its place.
    if (errorMessage && !errorMessage->isEmpty()) return *errorMessage;
    return strings ? strings->importErrorUnknown : QStringLiteral("Unknown error");
}

}  // namespace quillet
