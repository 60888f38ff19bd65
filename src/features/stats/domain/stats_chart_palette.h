#pragma once

#include <QRgb>

#include <array>

namespace quillet {

// The stacked charts colour each category name by its legend rank; ranks
// from 8 on start the palette again.
inline constexpr std::array<QRgb, 8> kStatsChartPalette{0xFF6366F1, 0xFF22C55E, 0xFFF59E0B, 0xFFEC4899,
                                                        0xFF00B4B4, 0xFFF97316, 0xFF8B5CF6, 0xFF06B6D4};

// For a name without a palette colour, and the stacked chart's "rest" segment.
inline constexpr QRgb kStatsChartFallbackGrey = 0xFF9CA3AF;

inline constexpr QRgb statsChartRankColor(int rank) {
    return kStatsChartPalette[static_cast<std::size_t>(rank % int(kStatsChartPalette.size()))];
}

}  // namespace quillet
