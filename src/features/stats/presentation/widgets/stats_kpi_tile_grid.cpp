/*
 * Lays out key-figure tiles by hand, without a QLayout, and fixes its own height to fit them.
 * setTiles() reuses the tile widgets when their number stays the same and rebuilds them otherwise;
 * both ways end in arrange(), which also runs on each resize.
 */
#include "features/stats/presentation/widgets/stats_kpi_tile_grid.h"

#include "features/stats/presentation/widgets/desktop_kpi_tile.h"
#include "theme/app_colors.h"

#include <QResizeEvent>

namespace quillet {

// At least 1, because arrange() divides by it.
StatsKpiTileGrid::StatsKpiTileGrid(int perLine, QWidget* parent) : QWidget(parent), _perLine(std::max(1, perLine)) {
    setObjectName(QStringLiteral("stats_kpi_tiles"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QColor StatsKpiTileGrid::toneColour(StatsKpiTone tone) {
    switch (tone) {
    case StatsKpiTone::total:
    case StatsKpiTone::flat:
        return AppColors::primary;
    case StatsKpiTone::average:
        return QColor::fromRgba(0xFF6366F1);
    case StatsKpiTone::noSpend:
        return AppColors::amber;
    case StatsKpiTone::categories:
        return QColor::fromRgba(0xFF8B5CF6);
    case StatsKpiTone::rising:
        return AppColors::danger;
    case StatsKpiTone::falling:
        return AppColors::success;
    }
    // Reached only by a value outside the listed tones.
    return AppColors::primary;
}

void StatsKpiTileGrid::setTiles(const QList<StatsKpiTileContent>& tiles) {
    // The second test lets a first, empty list through, so that arrange() still sets the height to
    // 0.
    if (tiles == _contents && !_tiles.isEmpty()) return;
    _contents = tiles;
    if (tiles.size() == _tiles.size()) {
        // The same tiles with other figures: set in place, no new widgets.
        for (int i = 0; i < tiles.size(); ++i) {
            const StatsKpiTileContent& content = tiles.at(i);
            _tiles.at(i)->setFigure(content.label, content.value, content.iconName, toneColour(content.tone));
        }
        // New figures can change the tiles' size hints, and with them the common height.
        arrange();
        return;
    }
    for (DesktopKpiTile* tile : _tiles) {
        // deleteLater() waits for the event loop; hiding takes the old tile off the screen now.
        tile->hide();
        tile->deleteLater();
    }
    _tiles.clear();
    for (const StatsKpiTileContent& content : tiles) {
        auto* tile = new DesktopKpiTile(content.label, content.value, content.iconName, toneColour(content.tone), this);
        tile->show();
        _tiles.append(tile);
    }
    arrange();
}

void StatsKpiTileGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void StatsKpiTileGrid::arrange() {
    if (_tiles.isEmpty()) {
        setFixedHeight(0);
        return;
    }
    const int count = int(_tiles.size());
    const int perLine = inOneRow() ? count : std::min(_perLine, count);
    // Divides by _perLine even when there are fewer tiles, so a single tile keeps its column
    // width. At 600 wide with 2 a line, that is (600 - 12) / 2 = 294.
    const int narrowWidth = (width() - kGap * (_perLine - 1)) / _perLine;
    const int oneRowWidth = (width() - kGap * (count - 1)) / count;
    const int tileWidth = std::max(0, inOneRow() ? oneRowWidth : narrowWidth);
    int tileHeight = 0;
    // The tallest tile sets the height of all.
    for (DesktopKpiTile* tile : _tiles) tileHeight = std::max(tileHeight, tile->sizeHint().height());
    for (int i = 0; i < count; ++i) {
        const int line = i / perLine;
        const int column = i % perLine;
        _tiles.at(i)->setGeometry(column * (tileWidth + kGap), line * (tileHeight + kGap), tileWidth, tileHeight);
    }
    // Rounds up: 5 tiles at 2 a line need 3 lines, which at 80 high make 3 × 80 + 2 × 12 = 264.
    const int lines = (count + perLine - 1) / perLine;
    setFixedHeight(lines * tileHeight + (lines - 1) * kGap);
}

}  // namespace quillet
