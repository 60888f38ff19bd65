/*
 * Gives period modes and quick chips fixed, untranslated names for use in text.
 */
#include "features/stats/domain/stats_period_mode.h"

namespace quillet {

QString statsPeriodModeName(StatsPeriodMode mode) {
    // The last enumerator breaks to the return below the switch, so the function ends with a value
    // on every path. With no default label, a compiler can warn when a new mode is left out.
    switch (mode) {
        case StatsPeriodMode::weekly: return QStringLiteral("weekly");
        case StatsPeriodMode::monthly: return QStringLiteral("monthly");
        case StatsPeriodMode::yearly: return QStringLiteral("yearly");
        case StatsPeriodMode::custom: break;
    }
    return QStringLiteral("custom");
}

QString statsQuickChipName(StatsQuickChip chip) {
    switch (chip) {
        case StatsQuickChip::last1Month: return QStringLiteral("last1Month");
        case StatsQuickChip::last3Months: return QStringLiteral("last3Months");
        case StatsQuickChip::last6Months: return QStringLiteral("last6Months");
        case StatsQuickChip::thisYear: break;
    }
    return QStringLiteral("thisYear");
}

QString statsQuickChipText(StatsQuickChip chip) { return QStringLiteral("StatsQuickChip.") + statsQuickChipName(chip); }

}  // namespace quillet
