#pragma once

#include <QString>
#include <QStringList>

namespace quillet {

class AppLocalizations;

// The labels of one separate-ledger workbook, in one language. The export
// writes them as they are.
struct SharedLedgerExportLocalizedStrings {
    QString summarySheetName;
    QString expensesSheetName;
    QString incomeSheetName;
    QString categoriesSheetName;
    QString budgetSheetName;
    QStringList summaryHeaders;
    QStringList expenseHeaders;
    QStringList incomeHeaders;
    QStringList categoryHeaders;
    QStringList budgetHeaders;
    QString groupNameLabel;
    QString groupIdLabel;
    QString statusLabel;
    QString deletedAtLabel;
    QString purgeAfterLabel;
    QString exportedAtLabel;
    QString includeDeletedLabel;
    QString expenseCountLabel;
    QString incomeCountLabel;
    QString categoryCountLabel;
    QString budgetCountLabel;
    QString otherCategoryName;
    QString missingGroupMessage;
    QString buildFailedMessage;
};

// Korean, Japanese, otherwise English, by the object's language.
SharedLedgerExportLocalizedStrings buildSharedLedgerExportLocalizedStrings(const AppLocalizations& localisation);

}  // namespace quillet
