#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QGridLayout;
class QStackedLayout;

namespace quillet {

class CurrencyFormatter;
class DesktopKpiTile;
class ProviderContainer;
struct IncomeKeyFigures;
struct YearlyChartParams;

// The scrolling frame of the income bodies: a row of key-figure tiles over
// the category panel and, beside or below it, the chart card. Wide enough,
// the tiles share one line and the two cards stand side by side.
class DesktopIncomeStatsLayout : public QWidget {
public:
    static constexpr int kTilesInOneRowMinWidth = 760;
    static constexpr int kCardsSideBySideMinWidth = 900;

    // What one key-figure tile shows.
    struct TileFigure {
        QString label;
        QString value;
        QString iconName;
        QColor colour;
    };

    explicit DesktopIncomeStatsLayout(QWidget* parent = nullptr);

    // A centred progress ring in place of the figures.
    void showProgress();
    // Replaces what is shown; `chartCard` may be null (the panel alone). The
    // tiles are set in place when their number stays, and the same panel
    // and chart card stay where they are.
    void showFigures(const QList<TileFigure>& tiles, QWidget* panel, QWidget* chartCard);

    // The income, count and daily-average tiles of the figures.
    static QList<TileFigure> baseTiles(const IncomeKeyFigures& figures, const CurrencyFormatter& formatter);
    // "수입" / "収入" / "Income".
    static QString incomeWord();
    // The card around the income bar chart of the body.
    static QWidget* chartCard(ProviderContainer& container, const QString& title, const YearlyChartParams& params);

    bool isLoading() const;
    const QList<DesktopKpiTile*>& tiles() const { return _tiles; }
    QWidget* panel() const { return _panel; }
    QWidget* chartCard() const { return _chartCard; }
    bool tilesInOneRow() const { return _tilesInOneRow; }
    bool cardsSideBySide() const { return _cardsSideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QStackedLayout* _stack;
    QWidget* _progress;
    QWidget* _figures;
    QGridLayout* _tileGrid;
    QBoxLayout* _cards;
    QList<DesktopKpiTile*> _tiles;
    QWidget* _panel = nullptr;
    QWidget* _chartCard = nullptr;
    bool _tilesInOneRow = true;
    bool _cardsSideBySide = true;
};

}  // namespace quillet
