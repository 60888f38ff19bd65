#pragma once

#include "features/spreadsheet/domain/import_localized_strings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// The outcome of a template or smart import, with the ids of what it saved
// so that the import can be undone while the result is held.
struct ImportResult {
    bool isSuccess = false;
    int successCount = 0;  // expenses and incomes saved
    int incomeCount = 0;   // incomes saved
    // Saved + skipped (failed saves included) + duplicates + previously deleted.
    int totalCount = 0;
    std::optional<QString> errorMessage;
    QStringList errors;   // the warning and the row messages, in order
    QStringList notices;  // duplicates and deleted entries left out
    std::optional<ImportLocalizedStrings> strings;
    QList<qint64> importedExpenseIds;
    QStringList importedIncomeIds;

    static ImportResult success(QStringList errors, int successCount, int incomeCount, QStringList notices,
                                QList<qint64> importedExpenseIds, QStringList importedIncomeIds,
                                std::optional<ImportLocalizedStrings> strings, int totalCount);
    static ImportResult failure(QString message, QStringList errors = {});

    // The line the result dialog shows.
    QString summary() const;
};

}  // namespace quillet
