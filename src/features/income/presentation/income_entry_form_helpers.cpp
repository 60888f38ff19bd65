/*
 * Supplies the values that go into and out of the income entry form: seed categories for a target
 * ledger, a start date from screen arguments, and the fields a move carries.
 */
#include "features/income/presentation/income_entry_form_helpers.h"

#include "l10n/app_language.h"

namespace quillet {

QList<DefaultCategory> incomeEntrySeeds(const LedgerRef& target) {
    if (!target.isShared()) return {};
    switch (currentLanguage()) {
        case AppLanguage::Korean: return DefaultCategories::incomeCategories(QStringLiteral("ko"));
        case AppLanguage::Japanese: return DefaultCategories::incomeCategories(QStringLiteral("ja"));
        // Leaves the switch for the return below, so English also serves a value no case names.
        case AppLanguage::English: break;
    }
    return DefaultCategories::incomeCategories(QStringLiteral("en"));
}

QDateTime incomeEntryArgumentDate(const QVariantMap& arguments) {
    const QVariant value = arguments.value(QStringLiteral("date"));
    // The type must match exactly: a text "2024-05-01" is not converted but gives an invalid date.
    if (value.metaType() != QMetaType::fromType<QDateTime>()) return {};
    return value.toDateTime();
}

IncomeLedgerMoveFields incomeLedgerMoveFields(const IncomeEntryReady& form) {
    IncomeLedgerMoveFields fields;
    fields.amount = double(form.amount);
    fields.date = form.date;
    fields.source = form.source;
    fields.memo = form.memo;
    fields.isFixedIncome = form.isFixedIncome;
    // An empty id leaves the field at its default.
    if (!form.categoryId.isEmpty()) fields.categoryId = form.categoryId;
    return fields;
}

}  // namespace quillet
