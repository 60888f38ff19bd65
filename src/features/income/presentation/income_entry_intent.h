#pragma once

#include "data/default_categories.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quillet {

// The user actions the income entry screens send to
// IncomeEntryViewModel::onIntent. A seed list holds the default income
// categories a shared ledger is given when it has none (empty for the
// personal ledger).
struct InitNewIncome {
    std::optional<QDateTime> initialDate;  // none: now
    std::optional<QString> sharedGroupId;
    QList<DefaultCategory> seeds;
};
struct LoadIncomeForEdit {
    QString incomeId;  // in a shared ledger the cloud id
    std::optional<QString> sharedGroupId;
};
struct UpdateIncomeAmount { qint64 amount = 0; };
struct SelectIncomeCategory { QString categoryId; };
struct SelectIncomeDate { QDateTime date; };
struct UpdateIncomeSource { QString source; };
struct UpdateIncomeMemo { QString memo; };
struct AddIncomeCategoryInline { QString name; };
struct SwitchIncomeLedger {
    std::optional<QString> sharedGroupId;  // none: the personal ledger
    QList<DefaultCategory> seeds;
};
struct SaveIncome {};
struct DeleteIncome {};

using IncomeEntryIntent = std::variant<InitNewIncome, LoadIncomeForEdit, UpdateIncomeAmount, SelectIncomeCategory, SelectIncomeDate,
                                       UpdateIncomeSource, UpdateIncomeMemo, AddIncomeCategoryInline, SwitchIncomeLedger, SaveIncome,
                                       DeleteIncome>;

}  // namespace quillet
