#pragma once

#include <QString>

namespace quillet {

// What the statistics tab shows of a ledger: its expenses or its incomes.
enum class StatsEntryType { expense, income };

inline QString statsEntryTypeName(StatsEntryType type) {
    return type == StatsEntryType::income ? QStringLiteral("income") : QStringLiteral("expense");
}

// "StatsEntryType.income": the value as logs and keys of other parts print it.
inline QString statsEntryTypeText(StatsEntryType type) { return QStringLiteral("StatsEntryType.") + statsEntryTypeName(type); }

}  // namespace quillet
