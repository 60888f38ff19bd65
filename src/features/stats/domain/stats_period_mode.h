#pragma once

#include <QString>

namespace quillet {

// What one statistics screen looks at: a Monday-to-Sunday week, a calendar
// month, a calendar year or a span of days the user picked.
enum class StatsPeriodMode { weekly, monthly, yearly, custom };

// The shortcuts of the custom-period dialog.
enum class StatsQuickChip { last1Month, last3Months, last6Months, thisYear };

// "weekly", "monthly", ...: the value's name.
QString statsPeriodModeName(StatsPeriodMode mode);

// "last1Month", ...: the chip's name; its text form is "StatsQuickChip." and the name.
QString statsQuickChipName(StatsQuickChip chip);
QString statsQuickChipText(StatsQuickChip chip);

}  // namespace quillet
