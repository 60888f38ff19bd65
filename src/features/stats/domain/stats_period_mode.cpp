#include "features/stats/domain/stats_period_mode.h"

namespace quillet {

QString statsPeriodModeName(StatsPeriodMode mode) {
    switch (mode) {
        case StatsPeriodMode::weekly: return QStringLiteral("weekly");
        case StatsPeriodMode::monthly: return QStringLiteral("monthly");
        case StatsPeriodMode::yearly: return QStringLiteral("yearly");
        case StatsPeriodMode::custom: break;
    }
    return QStringLiteral("custom");
}

}  // namespace quillet
