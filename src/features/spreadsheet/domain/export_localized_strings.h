#pragma once

#include <QString>
#include <QStringList>

namespace quillet {

class AppLocalizations;

// The texts of the data export in one language.
struct ExportLocalizedStrings {
    QString exportSheetExpenses;
    QStringList exportExpenseHeaders;  // date, amount, category, store, memo
    QString exportDefaultCategory;     // an expense whose category is gone
    QString exportErrorFetchFailed;
    QString exportErrorNoData;
    QString exportErrorFileCreation;
    QString exportSheetIncome;
    QStringList exportIncomeHeaders;  // date, amount, category, source, memo
};

// Korean, Japanese, otherwise English, by the object's language.
ExportLocalizedStrings buildExportLocalizedStrings(const AppLocalizations& localisation);

}  // namespace quillet
