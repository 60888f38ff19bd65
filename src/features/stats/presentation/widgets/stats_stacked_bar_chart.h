#pragma once

#include "core/currency/currency_formatter.h"
#include "features/stats/domain/stats_chart_data.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace quillet {

class ProgressSpinner;
class StackedBarChartCanvas;

// The identity of a chart's request: a new one centres the current bucket again.
struct StatsChartResetKey {
    StatsChartAxis axis = StatsChartAxis::month;
    std::optional<QDateTime> anchor;
    int selectedYear = 0;

    bool operator==(const StatsChartResetKey&) const = default;
};

// Everything the owner hands the chart; the chart loads nothing itself.
struct StatsStackedBarChartProps {
    QString title;
    QString totalLabel;
    std::optional<QColor> accentColor;  // none: the headline colour
    std::shared_ptr<const CurrencyFormatter> formatter;  // the grand total
    std::optional<StatsChartData> data;  // none while loading or after a failed load
    bool isError = false;                // the load failed and nothing is left to show
    QString emptyMessage;
    QString errorMessage;
    QString otherLabel;
    std::function<void(const StatsChartBar&)> onBarTap;
    int selectedYear = 0;
    QList<int> yearOptions;
    std::function<void(int)> onYearChanged;
    bool embedded = false;  // no header row and no card frame
    StatsChartResetKey resetKey;

    bool showsYearPicker() const { return onYearChanged && !yearOptions.isEmpty(); }
};

// A ledger's amounts per week, month or year as stacked bars that scroll
// sideways (wheel and Shift+wheel), with the grand total above, a legend of
// the four leading categories below and an optional year selector. It shows,
// first match wins: a spinner, the error, the empty message or the chart.
// The current bucket is centred once per request; a reload of the same
// request keeps the user's scroll position.
class StatsStackedBarChart : public QWidget {
public:
    enum class Shown { spinner, error, empty, chart };

    static constexpr int kChartBoxHeight = 210;
    static constexpr int kStateBoxHeight = 200;

    explicit StatsStackedBarChart(StatsStackedBarChartProps props, QWidget* parent = nullptr);

    // New parameters from the owner. Another reset key, year or data axis
    // centres the current bucket again.
    void setProps(StatsStackedBarChartProps props);
    const StatsStackedBarChartProps& props() const { return _props; }

    Shown shown() const;
    StackedBarChartCanvas* canvas() const { return _canvas; }
    QScrollArea* scrollArea() const { return _scroll; }
    // The legend's texts in order: the four leaders, then the rest's label.
    QStringList legendTexts() const;
    QToolButton* yearSelector() const { return _yearButton; }
    // The year menu while it is open.
    QMenu* yearMenu() const { return _yearMenu; }
    // "2025년", "2025年" or "2025".
    static QString yearText(int year);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void render();
    void rebuildLegend();
    void updateYearSelector();
    void openYearMenu();
    void arrangeAutoScroll();
    void centrePendingBucket();
    void layoutCanvas();

    // What the legend's entries were built from.
    struct LegendShown {
        bool shown = false;
        QColor muted;
        QList<QPair<QRgb, QString>> items;
        bool operator==(const LegendShown&) const = default;
    };

    StatsStackedBarChartProps _props;
    std::optional<LegendShown> _legendShown;
    bool _didAutoScroll = false;
    std::optional<int> _pendingCentre;

    QWidget* _header = nullptr;
    QLabel* _title = nullptr;
    QWidget* _embeddedSelectorRow = nullptr;
    QToolButton* _yearButton = nullptr;
    QPointer<QMenu> _yearMenu;
    QWidget* _spinnerBox = nullptr;
    QWidget* _errorBox = nullptr;
    QLabel* _errorText = nullptr;
    QWidget* _emptyBox = nullptr;
    QLabel* _emptyText = nullptr;
    QWidget* _chartBox = nullptr;
    QLabel* _totalLabel = nullptr;
    QLabel* _total = nullptr;
    QScrollArea* _scroll = nullptr;
    StackedBarChartCanvas* _canvas = nullptr;
    QWidget* _legend = nullptr;
    QWidget* _card = nullptr;
};

}  // namespace quillet
