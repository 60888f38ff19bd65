/*
 * Turns an input source into its stored name and back; names must match exactly, case included,
 * and an unknown name gives none, so the caller chooses what to assume then.
 */
#include "models/expense_input_source.h"

namespace quillet {

QString expenseInputSourceName(ExpenseInputSource source) {
    return source == ExpenseInputSource::scan ? QStringLiteral("scan") : QStringLiteral("manual");
}

std::optional<ExpenseInputSource> expenseInputSourceFromName(const QString& name) {
    if (name == QStringLiteral("manual")) return ExpenseInputSource::manual;
    if (name == QStringLiteral("scan")) return ExpenseInputSource::scan;
    return std::nullopt;
}

QString toString(ExpenseInputSource source) {
    return QStringLiteral("ExpenseInputSource.") + expenseInputSourceName(source);
}

}  // namespace quillet
