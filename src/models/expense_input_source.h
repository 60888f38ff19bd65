#pragma once

#include <QString>

#include <optional>

namespace quillet {

// How an expense was entered; stored by name. Readers treat an absent source
// as manual.
enum class ExpenseInputSource { manual, scan };

QString expenseInputSourceName(ExpenseInputSource source);
std::optional<ExpenseInputSource> expenseInputSourceFromName(const QString& name);
// "ExpenseInputSource.manual"
QString toString(ExpenseInputSource source);

}  // namespace quillet
