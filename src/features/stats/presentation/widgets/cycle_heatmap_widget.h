#pragma once

#include "core/currency/followed_currency_formatter.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/monthly_trend_entity.h"
#include "features/stats/presentation/cycle_heatmap_grid_model.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace quillet {

class CurrencyFormatter;
class CycleHeatmapGrid;
class CycleHeatmapHeader;
class CycleHeatmapLegend;
class ProviderContainer;

// A card with the calendar heatmap of one budget cycle: a header with the
// cycle's total that opens the cycle's expense search, the days in
// Monday-first weeks coloured by their amount, and a legend. Without a day
// list it follows the ledger's cycle trend: the last days shown stay while
// it reloads or after a later failure; a failure before any value leaves
// nothing on screen.
class CycleHeatmapWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        BudgetCycle cycle;
        bool showAmounts = false;  // larger day numbers and the day's amount in the cell
        std::optional<QList<DailyTrendData>> dailyData;
        std::optional<QString> title;
        std::optional<QString> totalLabel;
        QString searchQuerySuffix;
        bool highlightOverspend = false;
        LedgerRef ledger = LedgerRef::personal();
        // Where the links go; the widget's navigator when unset.
        std::function<void(const QString&)> openRoute;
    };

    enum class Shown { loading, body, nothing };

    CycleHeatmapWidget(ProviderContainer& container, Options options, QWidget* parent = nullptr);

    const Options& options() const { return _options; }
    // New days from an owner that gave the day list: the same cycle drawn again.
    void setDailyData(QList<DailyTrendData> days);
    Shown shown() const { return _shown; }
    const QList<DailyTrendData>& days() const { return _days; }
    const CycleHeatmapGridModel& model() const { return _model; }
    // `searchQuerySuffix` followed by the ledger's search scope.
    QString querySuffix() const;
    QString headerRoute() const;
    QString dayRoute(QDate day) const;

    // For tests and benches.
    CycleHeatmapGrid* grid() const { return _grid; }
    CycleHeatmapHeader* header() const { return _header; }
    CycleHeatmapLegend* legend() const { return _legend; }
    QString titleText() const;
    QString formatAmount(qint64 amount) const;
    QString formatNumber(qint64 amount) const;
    QString totalText() const;
    QString totalLabelText() const;
    void tapHeader();
    void tapDay(QDate day);
    // Off: the card's ends and the cells are drawn shape by shape at every
    // paint, the pixels the kept frame and stamps must give.
    void setPaintsFromKeptImages(bool kept) { _paintsFromKeptImages = kept; }
    bool paintsFromKeptImages() const { return _paintsFromKeptImages; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kFrameCap = 32;  // rows of a rounded end with its shadow

    void showDays(const QList<DailyTrendData>& days);
    void setShown(Shown shown);
    void open(const QString& route);
    void paintFrame(QPainter& painter, const QRect& card, const QRect& exposed, qreal ratio);

    Options _options;
    FollowedCurrencyFormatter _formatter;
    QList<DailyTrendData> _days;
    CycleHeatmapGridModel _model;
    Shown _shown = Shown::loading;
    QWidget* _loading = nullptr;
    QWidget* _body = nullptr;
    CycleHeatmapHeader* _header = nullptr;
    CycleHeatmapGrid* _grid = nullptr;
    CycleHeatmapLegend* _legend = nullptr;
    bool _paintsFromKeptImages = true;
    QImage _frame;  // the rounded ends and sides of a short card
    bool _frameDark = false;
    QRgb _frameSurface = 0;
};

// The week rows of the heatmap. Only the rows inside the exposed area are
// painted, so a period of a century costs what its visible weeks cost.
class CycleHeatmapGrid : public QWidget {
public:
    static constexpr int kWeekLabelWidth = 24;
    static constexpr int kRowGap = 3;
    static constexpr int kCellMargin = 2;

    CycleHeatmapGrid(const CycleHeatmapWidget& card, QWidget* parent);

    // The cell of a day in grid coordinates; empty for a day outside the cycle.
    QRect cellRect(QDate day) const;
    QColor cellColour(QDate day) const;
    QColor textColour(QDate day) const;
    QString tooltipText(QDate day) const;
    QDate dayAt(const QPoint& point) const;
    // Cells with a day, and the week rows, drawn by the last paint.
    int paintedDays() const { return _paintedDays; }
    int paintedRows() const { return _paintedRows; }
    int cellSide() const;
    int headingHeight() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int cellSideFor(int width) const;
    int rowTop(int row) const;
    const CycleHeatmapPalette& palette() const;
    // The rounded fill of a cell of this colour, drawn once per cell size.
    const QImage& cellStamp(const QColor& fill, bool isToday, QSize size, qreal ratio) const;

    const CycleHeatmapWidget& _card;
    int _paintedDays = 0;
    int _paintedRows = 0;
    mutable QHash<quint64, QImage> _stamps;
    mutable QSize _stampSize;
    mutable qreal _stampRatio = 0;
};

// "적음", the legend cells from empty to the busiest (and red with
// over-spend marking), "많음".
class CycleHeatmapLegend : public QWidget {
public:
    CycleHeatmapLegend(bool highlightOverspend, QWidget* parent);
    void setHighlightOverspend(bool highlight);
    QList<QColor> cellColours() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _highlightOverspend;
};

// The tappable title row: title, range, total and total label.
class CycleHeatmapHeader : public QWidget {
public:
    CycleHeatmapHeader(std::function<void()> onTap, QWidget* parent);
    void setTexts(const QString& title, const QString& range, const QString& total, const QString& totalLabel);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> _onTap;
    QString _title, _range, _total, _totalLabel;
    bool _hovered = false;
};

}  // namespace quillet
