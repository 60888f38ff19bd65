#pragma once

#include <QString>

namespace quillet {

// What the statistics tab shows of a ledger: its expenses or its incomes.
enum class StatsEntryType { expense, income };

inline QString statsEntryTypeName(StatsEntryType type) {
    return type == StatsEntryType::income ? QStringLiteral("income") : QStringLiteral("expense");
}

}  // namespace quillet
