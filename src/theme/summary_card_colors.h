#pragma once

#include <QColor>

namespace quillet {

// The colours of the statistics summary cards: the change badge (a rise is
// spending more, in red; a fall in green) and the medal colours of ranked rows.
struct SummaryCardColors {
    static inline const QColor riseTint{0xFF, 0xEB, 0xEE};
    static inline const QColor riseText{0xD3, 0x2F, 0x2F};
    static inline const QColor fallTint{0xE8, 0xF5, 0xE9};
    static inline const QColor fallText{0x38, 0x8E, 0x3C};

    static inline const QColor gold{0xFF, 0xC1, 0x07};
    static inline const QColor silver{0x60, 0x7D, 0x8B};
    static inline const QColor bronze{0x79, 0x55, 0x48};
    static inline const QColor otherRank{0x9E, 0x9E, 0x9E};

    // Gold, silver and bronze for the first three ranks, grey below them.
    static QColor rankColor(int rank) {
        switch (rank) {
            case 1: return gold;
            case 2: return silver;
            case 3: return bronze;
            default: return otherRank;
        }
    }
};

}  // namespace quillet
