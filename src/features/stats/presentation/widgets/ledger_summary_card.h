#pragma once

#include "features/stats/domain/period_ledger_summary.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class CurrencyFormatter;

struct LedgerSummaryCardProps {
    PeriodLedgerSummary summary;
    bool hasAnyIncome = false;
    int periodDays = 0;
    bool incomeMode = false;
    bool isSharing = false;
    std::function<void()> onExpenseTap, onIncomeTap, onNetTap, onBudgetReportTap, onShareTap;
};

struct LedgerMetric {
    QString label;
    QString value;
};

enum class LedgerAmountRowKind { income, expense, net };

struct LedgerAmountRow {
    LedgerAmountRowKind kind = LedgerAmountRowKind::expense;
    bool bold = false;
    std::optional<QColor> color;  // none: the theme's text colour
    QString label;
    QString value;
};

// What the card shows, before any layout: its rows, its metrics and the
// daily averages, each rounded half away from zero.
struct LedgerSummaryFigures {
    bool showIncome = false;
    std::optional<qint64> shownAverage;
    std::optional<qint64> otherAverage;
    QList<LedgerMetric> metrics;
    QList<LedgerAmountRow> rows;
};
LedgerSummaryFigures ledgerSummaryFigures(const LedgerSummaryCardProps& props, const CurrencyFormatter& formatter);

// The view key of the metric tile at a position of the metric list.
QString ledgerMetricColumnKey(int index);

// How far a text of the needed width must shrink to fit the available one,
// with a small margin; never enlarges, never below the minimum.
double ledgerFitScale(double available, double needed, double minimum);

// The card laid out at one width, in the card's coordinates.
struct LedgerSummaryCardLayout {
    struct Row {
        LedgerAmountRow row;
        QRectF area;   // the whole tappable row
        QRectF label;
        QRectF value;
        QRectF chevron;  // empty without chevrons
    };
    struct Tile {
        QString key;
        LedgerMetric metric;
        QRectF area;
        QRectF label;
        QRectF value;
    };
    QRectF box;
    QFont labelFont, netLabelFont, valueFont, tileLabelFont, tileValueFont, footerFont;
    int valueBasePx = 0;  // the value style before scaling: the large title for a lone expense row
    double valueScale = 1.0;
    double tileScale = 1.0;
    int columns = 0;
    QList<Row> rows;
    std::optional<double> dividerY;
    QList<Tile> tiles;
    QRectF shareLink, budgetLink;
    double footerScale = 1.0;
    double height = 0;
};
LedgerSummaryCardLayout layoutLedgerSummaryCard(const LedgerSummaryFigures& figures, double width, const QWidget* context = nullptr);

// The summary at the head of a ledger's statistics: amount rows, metric
// tiles and the share and budget-report links. Amounts and tile values stay
// on one line at any width: they shrink to a floor, then end in an ellipsis.
class LedgerSummaryCard : public QWidget {
public:
    LedgerSummaryCard(std::shared_ptr<const CurrencyFormatter> formatter, LedgerSummaryCardProps props, QWidget* parent = nullptr);

    void setProps(LedgerSummaryCardProps props);
    const LedgerSummaryCardProps& props() const { return _props; }
    const LedgerSummaryFigures& figures() const { return _figures; }
    LedgerSummaryCardLayout currentLayout() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The actions in focus order: the rows, then the two links.
    QList<std::pair<QRectF, std::function<void()>>> targets(const LedgerSummaryCardLayout& layout) const;

    std::shared_ptr<const CurrencyFormatter> _formatter;
    LedgerSummaryCardProps _props;
    LedgerSummaryFigures _figures;
    int _focused = -1;
};

}  // namespace quillet
