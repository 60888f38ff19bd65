/*
 * Loads one period's category analysis and shows it as a range, a total, a donut with a legend,
 * and a column of cards. choosePeriod() and the error view lead to reload(), which shows the
 * spinner through render() and starts load(). load() stores an analysis or an error and calls
 * render() again, which picks one body and passes it to _bodies.show(). The page is built at the
 * first analysis; showAnalysis() and showCategories() then refill it, adding legend entries and
 * cards when there are too few and hiding the surplus. _generation ties an answer to the request
 * that is still wanted.
 */
#include "features/stats/presentation/desktop/desktop_category_analysis_screen.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/presentation/desktop/desktop_category_analysis_card.h"
#include "features/stats/presentation/desktop/desktop_category_donut_chart.h"
#include "features/stats/presentation/desktop/desktop_category_period_chips.h"
#include "features/stats/presentation/desktop/desktop_category_screen_views.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/scheme_colors.h"
#include "widgets/category_icon.h"
#include "widgets/flow_layout.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Donut, legend and cards take their colours from here by position, so the same place has the same
// colour in all three.
const QRgb kAnalysisCategoryColours[] = {0xFF6366F1, 0xFF22C55E, 0xFFF59E0B, 0xFFEF4444, 0xFF8B5CF6,
                                         0xFF14B8A6, 0xFFF97316, 0xFFEC4899, 0xFF3B82F6, 0xFF84CC16};
constexpr int kAnalysisLegendCount = 10;
// Lowest share that gets a text on its donut section: 0.05 is titled, 0.049 gets an empty title.
constexpr double kAnalysisTitledShare = 0.05;

// A 12 × 12 dot of the legend.
class AnalysisLegendDot : public QWidget {
public:
    AnalysisLegendDot(const QColor& colour, QWidget* parent) : QWidget(parent), _colour(colour) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_colour);
        painter.drawEllipse(rect());
    }

private:
    QColor _colour;
};

}  // namespace

// One category of the legend: its dot, icon and name; kept across loads.
class DesktopCategoryAnalysisScreen::LegendEntry : public QWidget {
public:
    // The colour is set here and has no setter: an entry keeps its place in the legend, and the
    // colour depends on the place alone, not on the category.
    LegendEntry(const CategoryAnalysisItem& item, const QColor& colour, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("category_analysis_legend_entry"));
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 4, 0);
        line->setSpacing(0);
        line->addWidget(new AnalysisLegendDot(colour, this));
        line->addSpacing(6);
        _icon = new CategoryIconSmall(item.emoji, 14, this);
        line->addWidget(_icon);
        line->addSpacing(4);
        _name = plainLabel(item.categoryName, QStringLiteral("category_analysis_legend_name"), this, 12);
        _name->setWordWrap(false);
        line->addWidget(_name);
    }
    // The icon helper may answer with another widget, so its result replaces _icon; the next call
    // must start from the icon now in the layout.
    void setItem(const CategoryAnalysisItem& item) {
        _icon = desktopCategoryIconFor(_icon, item.emoji, 14, layout());
        _name->setText(item.categoryName);
    }
    QString name() const { return _name->text(); }

private:
    CategoryIconSmall* _icon;
    QLabel* _name;
};

// Positions past the palette start over: position 10 gives 10 % 10 = 0, the first colour again.
// The position must not be negative, since the remainder would then index before the array.
QColor DesktopCategoryAnalysisScreen::categoryColour(int position) {
    return QColor::fromRgba(kAnalysisCategoryColours[position % int(std::size(kAnalysisCategoryColours))]);
}

// The spinner has to exist before reload(), because the render() inside it picks the spinner as
// the first body. The page itself waits for an analysis.
DesktopCategoryAnalysisScreen::DesktopCategoryAnalysisScreen(ProviderContainer& container, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator) {
    setObjectName(QStringLiteral("DesktopCategoryAnalysisScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* header = new PageHeader(tr3(QStringLiteral("카테고리 분석"), QStringLiteral("カテゴリー分析"), QStringLiteral("Category Analysis")), this);
    root->addWidget(header);
    _bodies.spinner = desktopCategoryLoadingView(this);
    root->addWidget(_bodies.spinner);
    reload();
}

// The old filter's name is read before _filter changes, or the log would show the new period on
// both sides. Choosing the current period again is logged and loaded like a change.
void DesktopCategoryAnalysisScreen::choosePeriod(stats::PeriodFilter filter) {
    const QString from = DesktopCategoryPeriodChips::filterName(_filter);
    _filter = filter;
    AnalyticsService::instance().logStatsPeriodChanged(from, DesktopCategoryPeriodChips::filterName(filter));
    reload();
}

// _loading is set before render() so that the spinner shows, and the generation is raised before
// load() starts, which makes every earlier load outdated at once. _analysis keeps its old value
// meanwhile; render() does not look at it while _loading is set.
void DesktopCategoryAnalysisScreen::reload() {
    _loading = true;
    _error.reset();
    render();
    fireAndForget(load(++_generation, _filter), QStringLiteral("CategoryAnalysis"));
}

// Generation and filter come by value, so they stay those of this request while it waits. With
// loads 2 and 3 under way, _generation is 3: the answer to 2 fails current() and leaves without
// touching the state. The QPointer covers a screen destroyed during a wait; current() tests it
// first, before reading the member.
QCoro::Task<void> DesktopCategoryAnalysisScreen::load(int generation, stats::PeriodFilter filter) {
    QPointer<DesktopCategoryAnalysisScreen> self(this);
    ProviderContainer& container = _container;
    // Only the newest load may touch the state; an older answer is dropped.
    const auto current = [&] { return self && generation == _generation; };
    try {
        std::shared_ptr<CategoryAnalysisService> service = co_await container.future(categoryAnalysisServiceFutureProvider);
        if (!current()) co_return;
        Result<CategoryAnalysisEntity> result = co_await service->getAnalysis(std::nullopt, filter);
        if (!current()) co_return;
        // A failure leaves the previous _analysis in place. That is harmless to the view, since
        // render() checks _error first, and the next reload() clears the error.
        if (result.isSuccess()) {
            _analysis = std::move(result).value();
        } else {
            _error = result.message();
        }
    } catch (const std::exception& error) {
        // The exception may arrive after a wait, when the screen is gone or a newer load runs, so
        // the check is needed here as well before _error is written.
        if (!current()) co_return;
        _error = QString::fromUtf8(error.what());
    }
    _loading = false;
    render();
}

// Chooses the body in the order loading, error, no analysis, page. An analysis without categories
// still counts as a page: its range and total stay, and showAnalysis() puts the empty view in
// place of the figures.
void DesktopCategoryAnalysisScreen::render() {
    QWidget* next = nullptr;
    // The donut moves from the sections of the last one across a load; any
    // other view in between starts the next donut afresh.
    if (!_loading && (_error || !_analysis || _analysis->categories.isEmpty())) _donutShown.clear();
    if (_loading) {
        next = _bodies.spinner;
    } else if (_error) {
        next = desktopCategoryErrorView(_error, [this] {
            // The flag holds through the whole reload(), including the render() that swaps out the
            // view whose button is running, and falls back to its former value when the callback
            // ends.
            const QScopedValueRollback fromBody(_bodyOnStack, true);
            reload();
        }, this);
    } else if (!_analysis) {
        QLabel* none = plainLabel(tr3(QStringLiteral("데이터가 없습니다"), QStringLiteral("データがありません"), QStringLiteral("No data available")),
                                  QStringLiteral("category_analysis_no_data"), this, 14);
        none->setAlignment(Qt::AlignCenter);
        next = none;
    } else {
        // Built once, then refilled. The new texts go in before _bodies.show(), so the page does
        // not appear with those of the previous period.
        if (!_bodies.page) _bodies.page = buildPage();
        showAnalysis(*_analysis);
        next = _bodies.page;
    }
    _bodies.show(this, next, _bodyOnStack);
}

// Creates the page with empty texts and no categories; showAnalysis() fills it. The scroll page
// helper also sets _column, so it has to run before anything is added.
QWidget* DesktopCategoryAnalysisScreen::buildPage() {
    const SchemeColors& scheme = SchemeColors::of(this);
    QScrollArea* scroll = desktopCategoryScrollPage(QStringLiteral("category_analysis_scroll"), this, _column);
    // Kept hidden while it is built and filled; render() passes it to _bodies.show() afterwards.
    scroll->hide();
    QWidget* content = _column->parentWidget();

    _chips = new DesktopCategoryPeriodChips(_filter, [this](stats::PeriodFilter filter) {
        const QScopedValueRollback fromBody(_bodyOnStack, true);
        choosePeriod(filter);
    }, content);
    _column->addWidget(_chips);
    _column->addSpacing(8);
    _range = desktopCategoryLabel(QString(), QStringLiteral("category_analysis_range"), 14, QFont::Normal, scheme.onSurfaceVariant, content);
    _column->addWidget(_range);
    _column->addSpacing(24);
    _column->addWidget(desktopCategoryLabel(desktopCategoryTotalLabel(), QString(), 14, QFont::Normal, scheme.onSurfaceVariant, content));
    _total = desktopCategoryLabel(QString(), QStringLiteral("category_analysis_total"), 28, QFont::Bold, scheme.onSurface, content);
    _column->addWidget(_total);
    _column->addSpacing(32);
    // The empty view goes here when a period has no categories.
    _figures = new QWidget(content);
    auto* row = new QHBoxLayout(_figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(32);
    QWidget* pie = buildPieChart(_figures);
    pie->setFixedWidth(320);
    row->addWidget(pie, 0, Qt::AlignTop);
    row->addWidget(buildCategoryList(_figures), 1, Qt::AlignTop);
    _column->addWidget(_figures);
    _column->addStretch(1);
    return scroll;
}

void DesktopCategoryAnalysisScreen::showAnalysis(const CategoryAnalysisEntity& analysis) {
    // choosePeriod() is public and can be called without a chip, so the selection is set from
    // _filter on each fill.
    _chips->setSelected(_filter);
    _range->setText(desktopCategoryRangeText({analysis.startDate, analysis.endDate}));
    _total->setText(_container.read(currencyFormatterProvider)->format(analysis.totalAmount));
    const bool empty = analysis.categories.isEmpty();
    // Only a change between empty and filled does anything here: two empty periods in a row keep
    // the same view. It is inserted at the index of _figures, so it stands where the hidden row
    // would be.
    if (empty && !_empty) {
        _empty = desktopCategoryEmptyView(QStringLiteral("pie_chart_outline"), _column->parentWidget());
        _column->insertWidget(_column->indexOf(_figures), _empty);
    } else if (!empty && _empty) {
        // Deleting the widget also takes it out of the layout. The pointer must be cleared, as it
        // is what tells the next call whether an empty view exists.
        delete _empty;
        _empty = nullptr;
    }
    _figures->setVisible(!empty);
    // For an empty period the old cards, legend and donut stay as they were inside the hidden
    // _figures; cards() and donut() test for that.
    if (!empty) showCategories(analysis);
}

// Donut above legend. Both start without categories; showCategories() gives the donut its sections
// and adds entries to _legendFlow.
QWidget* DesktopCategoryAnalysisScreen::buildPieChart(QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    _donut = new DesktopCategoryDonutChart({}, {}, panel);
    column->addWidget(_donut);
    auto* legend = new QWidget(panel);
    legend->setObjectName(QStringLiteral("category_analysis_legend"));
    _legendFlow = new FlowLayout(legend, 12);
    _legendFlow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(legend);
    return panel;
}

QWidget* DesktopCategoryAnalysisScreen::buildCategoryList(QWidget* parent) {
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("category_analysis_list"));
    _cardColumn = new QVBoxLayout(list);
    _cardColumn->setContentsMargins(0, 0, 0, 0);
    // 12 between the heading and each card (hidden cards take none), and 12 under the last.
    _cardColumn->setSpacing(12);
    _cardColumn->addWidget(plainLabel(tr3(QStringLiteral("카테고리별 지출"), QStringLiteral("カテゴリー別支出"), QStringLiteral("Spending by Category")),
                                      QString(), list, 16, QFont::DemiBold));
    // This spacing must stay the last item, because showCategories() inserts each new card at
    // count() - 1. With only the heading and the spacing, count() is 2 and the first card goes to
    // index 1, between them.
    _cardColumn->addSpacing(12);
    return list;
}

// Expects at least one category and a built page. Sections, legend entries and cards follow the
// order of the analysis, and the index i links the three.
void DesktopCategoryAnalysisScreen::showCategories(const CategoryAnalysisEntity& analysis) {
    QList<DesktopCategoryDonutSection> sections;
    for (int i = 0; i < analysis.categories.size(); ++i) {
        const CategoryAnalysisItem& item = analysis.categories[i];
        sections.append({double(item.amount), categoryColour(i),
                         item.percentage >= kAnalysisTitledShare ? item.percentageText() : QString()});
    }
    // The donut gets the sections shown before as its starting point, so _donutShown may be
    // overwritten only after this call.
    _donut->setSections(sections, _donutShown);
    _donutShown = sections;
    const int legendCount = std::min<int>(kAnalysisLegendCount, int(analysis.categories.size()));
    // Runs over the longer of the needed and the kept entries. With 6 kept and 4 needed, entries 0
    // to 3 get new items and 4 and 5 are hidden; with 3 kept and 5 needed, 3 are refilled and 2
    // appended. Appending happens at i == size(), so _legend[i] below exists in each case.
    for (int i = 0; i < std::max<int>(legendCount, int(_legend.size())); ++i) {
        if (i >= _legend.size()) {
            _legend.append(new LegendEntry(analysis.categories[i], categoryColour(i), _legendFlow->parentWidget()));
            _legendFlow->addWidget(_legend.last());
        } else if (i < legendCount) {
            _legend[i]->setItem(analysis.categories[i]);
        }
        _legend[i]->setVisible(i < legendCount);
    }

    QWidget* list = _cardColumn->parentWidget();
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    _shownCards = int(analysis.categories.size());
    for (int i = 0; i < std::max<int>(_shownCards, int(_cards.size())); ++i) {
        if (i >= _cards.size()) {
            // The callback receives the item as an argument instead of capturing it: a kept card
            // is given other items later, and a captured one would open the category of the first
            // load.
            _cards.append(new DesktopCategoryAnalysisCard(analysis.categories[i], categoryColour(i), *formatter,
                                                          [this](const CategoryAnalysisItem& item) { openCategory(item); }, list));
            // Before the spacing under the last card.
            _cardColumn->insertWidget(_cardColumn->count() - 1, _cards.last());
        } else if (i < _shownCards) {
            _cards[i]->setItem(analysis.categories[i], *formatter);
        }
        _cards[i]->setVisible(i < _shownCards);
    }
}

// Uses the navigator given to the constructor, else the one found from this widget. With neither,
// the tap is still logged but no page opens.
void DesktopCategoryAnalysisScreen::openCategory(const CategoryAnalysisItem& item) {
    AnalyticsService::instance().logStatsCategoryTapped(item.categoryName, QStringLiteral("desktop_category_analysis"));
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    // The id travels as one path segment, whatever it holds.
    if (navigator) navigator->push(QStringLiteral("/stats/category/") + QString::fromLatin1(QUrl::toPercentEncoding(item.categoryId)));
}

// The cards and legend entries the analysis shown uses; the kept rest are hidden.
QList<DesktopCategoryAnalysisCard*> DesktopCategoryAnalysisScreen::cards() const {
    // isHidden() tells whether _figures itself was hidden, not whether it is on screen, so the
    // answer holds even before the window is shown. _figures is null until the page is built.
    return _bodies.shownPage() && _figures && !_figures->isHidden() ? _cards.mid(0, _shownCards) : QList<DesktopCategoryAnalysisCard*>();
}

DesktopCategoryDonutChart* DesktopCategoryAnalysisScreen::donut() const {
    return _bodies.shownPage() && _figures && !_figures->isHidden() ? _donut : nullptr;
}

QStringList DesktopCategoryAnalysisScreen::legendNames() const {
    QStringList names;
    if (!donut()) return names;
    // Entries beyond the current categories are kept but hidden, and still carry names from an
    // earlier load, so they are skipped.
    for (const LegendEntry* entry : _legend)
        if (!entry->isHidden()) names << entry->name();
    return names;
}

}  // namespace quillet
