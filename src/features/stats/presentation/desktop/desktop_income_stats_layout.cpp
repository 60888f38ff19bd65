/*
 * Arranges key-figure tiles above a panel and an optional chart card, and swaps this view with a
 * spinner through a two-page stack. showFigures() takes over the new contents and reuses what it
 * can, and arrange() puts tiles and cards into their grid and box for the current width. A resize
 * leads to arrange() only when it crosses one of the two width limits. The stack's current page is
 * itself the loading state, so no separate flag has to be kept in step.
 */
#include "features/stats/presentation/desktop/desktop_income_stats_layout.h"

#include "core/currency/currency_formatter.h"
#include "features/stats/domain/income_key_figures.h"
#include "features/stats/presentation/desktop/stats_scroll_column.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile.h"
#include "features/stats/presentation/widgets/desktop_stats_card.h"
#include "features/stats/presentation/widgets/income_bar_chart.h"
#include "l10n/app_language.h"
#include "widgets/progress_spinner.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QResizeEvent>
#include <QStackedLayout>

namespace quillet {

DesktopIncomeStatsLayout::DesktopIncomeStatsLayout(QWidget* parent) : QWidget(parent) {
    _stack = new QStackedLayout(this);
    _progress = new QWidget(this);
    auto* centred = new QVBoxLayout(_progress);
    centred->addWidget(new ProgressSpinner(32, _progress), 0, Qt::AlignCenter);
    _stack->addWidget(_progress);

    _figures = new QWidget(this);
    QVBoxLayout* column = addStatsScrollColumn(_figures, QStringLiteral("income_stats_scroll"));
    column->setSpacing(0);
    _tileGrid = new QGridLayout;
    _tileGrid->setSpacing(12);
    column->addLayout(_tileGrid);
    column->addSpacing(16);
    _cards = new QBoxLayout(QBoxLayout::LeftToRight);
    _cards->setSpacing(16);
    column->addLayout(_cards);
    column->addSpacing(40);
    // Takes up the spare height, so that the tiles and cards stay at the top of a tall window.
    column->addStretch(1);
    _stack->addWidget(_figures);
    _stack->setCurrentWidget(_progress);
}

QString DesktopIncomeStatsLayout::incomeWord() {
    return tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income"));
}

// The count carries a unit in Korean and Japanese but none in English: 3 becomes "3건", "3件" or
// "3".
QList<DesktopIncomeStatsLayout::TileFigure> DesktopIncomeStatsLayout::baseTiles(const IncomeKeyFigures& figures,
                                                                               const CurrencyFormatter& formatter) {
    const QColor teal = QColor::fromRgba(0xFF00B4B4);
    return {{incomeWord(), QLatin1Char('+') + formatter.format(figures.total), QStringLiteral("payments"), teal},
            {tr3(QStringLiteral("건수"), QStringLiteral("件数"), QStringLiteral("Count")),
             QString::number(figures.count) + tr3(QStringLiteral("건"), QStringLiteral("件"), QString()), QStringLiteral("receipt_long"),
             teal},
            {tr3(QStringLiteral("일평균"), QStringLiteral("日平均"), QStringLiteral("Daily avg")),
             QLatin1Char('+') + formatter.format(figures.dailyAverage), QStringLiteral("calendar_today"), teal}};
}

// The card is returned without a parent and belongs to the caller until arrange() adds it to the
// layout.
QWidget* DesktopIncomeStatsLayout::chartCard(ProviderContainer& container, const QString& title, const YearlyChartParams& params) {
    auto* card = new DesktopStatsCard(title, QStringLiteral("trending_up"));
    card->setObjectName(QStringLiteral("income_chart_card"));
    card->setContent(new IncomeBarChart(container, params));
    return card;
}

bool DesktopIncomeStatsLayout::isLoading() const { return _stack->currentWidget() == _progress; }

void DesktopIncomeStatsLayout::showProgress() { _stack->setCurrentWidget(_progress); }

void DesktopIncomeStatsLayout::showFigures(const QList<TileFigure>& tiles, QWidget* panel, QWidget* chartCard) {
    const bool tilesInPlace = !_tiles.isEmpty() && _tiles.size() == tiles.size();
    if (tilesInPlace) {
        // The same tiles with other figures (a save, the next month): set in
        // place, so that nothing is laid out or painted again but the texts.
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            const TileFigure& next = tiles.at(i);
            _tiles.at(i)->setFigure(next.label, next.value, next.iconName, next.colour);
        }
    } else {
        // Hidden at once: they are only deleted on a later turn.
        for (DesktopKpiTile* tile : _tiles) {
            tile->hide();
            tile->deleteLater();
        }
        _tiles.clear();
        // The new tiles have no parent and no place yet; arrange() gives them both, and it surely
        // runs because samePlaces is false in this case.
        for (const TileFigure& figure : tiles) _tiles.append(new DesktopKpiTile(figure.label, figure.value, figure.iconName, figure.colour));
    }
    // Everything where it stands already: placing it again would only lay
    // the whole column out anew.
    const bool samePlaces = tilesInPlace && panel == _panel && chartCard == _chartCard && !isLoading();
    if (_panel && _panel != panel) {
        _panel->hide();
        _panel->deleteLater();
    }
    // Unlike the panel, a replaced chart card is only taken out and hidden here, not deleted.
    if (_chartCard && _chartCard != chartCard) {
        _cards->removeWidget(_chartCard);
        _chartCard->hide();
    }
    _panel = panel;
    _chartCard = chartCard;
    _stack->setCurrentWidget(_figures);
    if (!samePlaces) arrange();
}

void DesktopIncomeStatsLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool oneRow = width() >= kTilesInOneRowMinWidth;
    const bool sideBySide = width() >= kCardsSideBySideMinWidth;
    // Going from 759 to 760 pixels moves the tiles into one row, while 760 to 800 changes nothing
    // and leaves the layout alone.
    if (oneRow != _tilesInOneRow || sideBySide != _cardsSideBySide) arrange();
}

// Empties both layouts and fills them again for the current width. Deleting an item from takeAt()
// frees only the layout's entry, so the widgets themselves live on and can be added again.
void DesktopIncomeStatsLayout::arrange() {
    _tilesInOneRow = width() >= kTilesInOneRowMinWidth;
    _cardsSideBySide = width() >= kCardsSideBySideMinWidth;
    while (_tileGrid->count() > 0) delete _tileGrid->takeAt(0);
    // A grid keeps the stretch of columns that no longer hold anything. After going from four
    // columns to two, the last two would still claim half of the width if they weren't reset.
    for (int c = 0; c < _tileGrid->columnCount(); ++c) _tileGrid->setColumnStretch(c, 0);
    const int columns = _tilesInOneRow ? std::max<int>(1, int(_tiles.size())) : 2;
    // With four tiles in two columns, the tile at index 3 lands in row 1, column 1; in one row the
    // column count equals the tile count, so every row index is 0.
    for (int i = 0; i < _tiles.size(); ++i) _tileGrid->addWidget(_tiles.at(i), i / columns, i % columns);
    for (int c = 0; c < columns; ++c) _tileGrid->setColumnStretch(c, 1);

    while (_cards->count() > 0) delete _cards->takeAt(0);
    _cards->setDirection(_cardsSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Equal stretch gives both cards the same share of the width side by side, and the top
    // alignment keeps the shorter one from being pulled to the height of the other.
    if (_panel) _cards->addWidget(_panel, 1, Qt::AlignTop);
    if (_chartCard) {
        _cards->addWidget(_chartCard, 1, Qt::AlignTop);
        // Undoes the hide() of showFigures() for a card that is handed in again.
        _chartCard->show();
    }
}

}  // namespace quillet
