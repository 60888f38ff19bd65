#pragma once

#include "features/stats/domain/category_analysis_entity.h"
#include "features/stats/domain/date_range_helper.h"
#include "features/stats/presentation/desktop/desktop_category_donut_chart.h"
#include "features/stats/presentation/desktop/desktop_category_screen_views.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class DesktopCategoryAnalysisCard;
class DesktopCategoryPeriodChips;
class FlowLayout;
class Navigator;
class ProviderContainer;

// Where the personal ledger's spending of this week, this month or last
// month went: the range, the total, a donut with its legend and a card per
// category; a card opens that category's daily spending. Only the latest
// load is shown: a quick change of chips never shows an older answer under
// the newer chip. The page is built once and kept: a load gives its texts,
// donut, legend entries and cards the new analysis.
class DesktopCategoryAnalysisScreen : public QWidget {
public:
    explicit DesktopCategoryAnalysisScreen(ProviderContainer& container, Navigator* navigator = nullptr, QWidget* parent = nullptr);

    stats::PeriodFilter filter() const { return _filter; }
    bool loading() const { return _loading; }
    const std::optional<QString>& errorMessage() const { return _error; }
    const std::optional<CategoryAnalysisEntity>& analysis() const { return _analysis; }

    // Runs the period change of a chip (the selected one too).
    void choosePeriod(stats::PeriodFilter filter);
    void reload();

    QList<DesktopCategoryAnalysisCard*> cards() const;
    DesktopCategoryDonutChart* donut() const;
    // The legend's category names, in order.
    QStringList legendNames() const;

    // The colour of a category at its position in the analysis (amount descending).
    static QColor categoryColour(int position);

private:
    class LegendEntry;

    QCoro::Task<void> load(int generation, stats::PeriodFilter filter);
    void render();
    QWidget* buildPage();
    QWidget* buildPieChart(QWidget* parent);
    QWidget* buildCategoryList(QWidget* parent);
    void showAnalysis(const CategoryAnalysisEntity& analysis);
    void showCategories(const CategoryAnalysisEntity& analysis);
    void openCategory(const CategoryAnalysisItem& item);

    ProviderContainer& _container;
    Navigator* _navigator;
    stats::PeriodFilter _filter = stats::PeriodFilter::thisMonth;
    std::optional<CategoryAnalysisEntity> _analysis;
    bool _loading = true;
    std::optional<QString> _error;
    int _generation = 0;
    DesktopCategoryBodies _bodies;
    // Set while a chip or button of the body runs: the body is then on the stack.
    bool _bodyOnStack = false;
    // The kept page's parts.
    DesktopCategoryPeriodChips* _chips = nullptr;
    QLabel* _range = nullptr;
    QLabel* _total = nullptr;
    QVBoxLayout* _column = nullptr;
    QWidget* _empty = nullptr;  // made while the period has no categories
    QWidget* _figures = nullptr;
    DesktopCategoryDonutChart* _donut = nullptr;
    FlowLayout* _legendFlow = nullptr;
    QList<LegendEntry*> _legend;
    QVBoxLayout* _cardColumn = nullptr;
    QList<DesktopCategoryAnalysisCard*> _cards;
    int _shownCards = 0;
    // What the last donut ended at, for the next one's change.
    QList<DesktopCategoryDonutSection> _donutShown;
};

}  // namespace quillet
