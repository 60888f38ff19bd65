#pragma once

#include "l10n/app_language.h"

#include <QString>
#include <QStringList>

namespace quillet {

// The texts of the import template in one language.
struct ImportLocalizedStrings {
    QString expenseSheetName;
    QStringList expenseColumns;  // date, amount, category, store, memo
    QStringList expenseExamples[2];  // two example rows, columns as above
    QString incomeSheetName;
    QStringList incomeColumns;  // date, amount, category, source, memo
    QStringList incomeExample;
    QString guideSheetName;
    QStringList guideLines;
};

// The template's texts in `language`; the examples and the guide name the
// user's own categories where there are some.
ImportLocalizedStrings buildImportLocalizedStrings(AppLanguage language, const QStringList& expenseCategoryNames,
                                                   const QStringList& incomeCategoryNames);

}  // namespace quillet
