#pragma once

#include "features/stats/presentation/stats_kpi_figures.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace quillet {

class DesktopKpiTile;

// The key-figure tiles of a statistics body: from 900 wide all in one row
// of equal widths, narrower `perLine` to a line, each (width − the gaps
// between them) / `perLine` wide.
class StatsKpiTileGrid : public QWidget {
public:
    static constexpr int kOneRowMinWidth = 900;
    static constexpr int kGap = 12;

    explicit StatsKpiTileGrid(int perLine, QWidget* parent = nullptr);

    // Replaces the tiles; an equal list keeps them as they are.
    void setTiles(const QList<StatsKpiTileContent>& tiles);
    const QList<DesktopKpiTile*>& tiles() const { return _tiles; }
    const QList<StatsKpiTileContent>& contents() const { return _contents; }
    bool inOneRow() const { return width() >= kOneRowMinWidth; }

    // The colour of a tile's meaning: more spending red, less green.
    static QColor toneColour(StatsKpiTone tone);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    int _perLine;
    QList<StatsKpiTileContent> _contents;
    QList<DesktopKpiTile*> _tiles;
};

}  // namespace quillet
