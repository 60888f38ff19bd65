#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quillet {

class AppLocalizations;

// The texts of imports and of the import template in one language. The text
// functions keep the localisation object they were built with and answer in
// its language; their numbers are plain decimal digits.
struct ImportLocalizedStrings {
    QString importSheetExpenses;
    QStringList importExpenseHeaders;  // date, amount, category, store, memo
    QString importSheetGuide;
    QStringList importGuideLines;  // sixteen lines, the blank ones empty
    QString importDefaultCategory;
    QString importErrorFileNotFound;
    QString importErrorNoData;
    std::function<QString(int row)> importErrorSaveFailed;
    std::function<QString(int row)> importErrorParseFailed;
    std::function<QString(int row)> importErrorDateTooOld;
    std::function<QString(int row)> importErrorDateFormatInvalid;
    std::function<QString(int row)> importErrorAmountInvalid;
    QString importErrorNoImportableData;
    std::function<QString(const QString& error)> importErrorGeneric;
    QString importErrorFileCreation;
    QString importErrorUnknown;
    // The total first, also where the English text names it second.
    std::function<QString(int total, int imported)> importSummaryFormat;
    std::function<QString(int count)> importWarningSheetsIgnored;
    std::function<QString(int max)> importErrorTooManyRows;
    std::function<QString(int count)> importInfoDuplicatesSkipped;
    std::function<QString(int count)> importInfoDeletedSkipped;
    QString importSheetIncome;
    QStringList importIncomeHeaders;  // date, amount, category, source, memo
};

// The texts in the localisation object's language (Korean, Japanese,
// otherwise English). The guide names the expense categories in category
// order and the income categories in theirs, each joined by " / ".
ImportLocalizedStrings buildImportLocalizedStrings(std::shared_ptr<const AppLocalizations> localisation,
                                                   const QStringList& expenseCategoryNames,
                                                   const QStringList& incomeCategoryNames);

// The guide's category line ("[선택] 카테고리: " and the names), its line
// on the income sheet and its income-category line.
QString importGuideCategoryFormat(const AppLocalizations& localisation, const QString& categories);
QString importGuideIncomeSheet(const AppLocalizations& localisation, const QString& incomeSheet);
QString importGuideIncomeCategory(const AppLocalizations& localisation, const QString& incomeCategories);

}  // namespace quillet
