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

const QRgb kAnalysisCategoryColours[] = {0xFF6366F1, 0xFF22C55E, 0xFFF59E0B, 0xFFEF4444, 0xFF8B5CF6,
                                         0xFF14B8A6, 0xFFF97316, 0xFFEC4899, 0xFF3B82F6, 0xFF84CC16};
constexpr int kAnalysisLegendCount = 10;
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

QColor DesktopCategoryAnalysisScreen::categoryColour(int position) {
    return QColor::fromRgba(kAnalysisCategoryColours[position % int(std::size(kAnalysisCategoryColours))]);
}

DesktopCategoryAnalysisScreen::DesktopCategoryAnalysisScreen(ProviderContainer& container, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator) {
    setObjectName(QStringLiteral("DesktopCategoryAnalysisScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* header = new PageHeader(tr3(QStringLiteral("카테고리 분석"), QStringLiteral("カテゴリー分析"), QStringLiteral("Category Analysis")), this);
    root->addWidget(header);
    reload();
}

void DesktopCategoryAnalysisScreen::choosePeriod(stats::PeriodFilter filter) {
    const QString from = DesktopCategoryPeriodChips::filterName(_filter);
    _filter = filter;
    AnalyticsService::instance().logStatsPeriodChanged(from, DesktopCategoryPeriodChips::filterName(filter));
    reload();
}

void DesktopCategoryAnalysisScreen::reload() {
    _loading = true;
    _error.reset();
    render();
    fireAndForget(load(++_generation, _filter), QStringLiteral("CategoryAnalysis"));
}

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
        if (result.isSuccess()) {
            _analysis = std::move(result).value();
        } else {
            _error = result.message();
        }
    } catch (const std::exception& error) {
        if (!current()) co_return;
        _error = QString::fromUtf8(error.what());
    }
    _loading = false;
    render();
}

void DesktopCategoryAnalysisScreen::render() {
    QWidget* next = nullptr;
    // The donut moves from the sections of the last one across a load; any
    // other view in between starts the next donut afresh.
    if (!_loading && (_error || !_analysis || _analysis->categories.isEmpty())) _donutShown.clear();
    if (_loading) {
        next = desktopCategoryLoadingView(this);
    } else if (_error) {
        next = desktopCategoryErrorView(_error, [this] {
            const QScopedValueRollback fromBody(_bodyOnStack, true);
            reload();
        }, this);
    } else if (!_analysis) {
        QLabel* none = plainLabel(tr3(QStringLiteral("데이터가 없습니다"), QStringLiteral("データがありません"), QStringLiteral("No data available")),
                                  QStringLiteral("category_analysis_no_data"), this, 14);
        none->setAlignment(Qt::AlignCenter);
        next = none;
    } else {
        next = buildContent(*_analysis);
    }
    desktopCategoryReplaceBody(this, _body, next, _bodyOnStack);
}

QWidget* DesktopCategoryAnalysisScreen::buildContent(const CategoryAnalysisEntity& analysis) {
    const SchemeColors& scheme = SchemeColors::of(this);
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = desktopCategoryScrollPage(QStringLiteral("category_analysis_scroll"), this, column);
    QWidget* content = column->parentWidget();

    column->addWidget(new DesktopCategoryPeriodChips(_filter, [this](stats::PeriodFilter filter) {
        const QScopedValueRollback fromBody(_bodyOnStack, true);
        choosePeriod(filter);
    }, content));
    column->addSpacing(8);
    column->addWidget(desktopCategoryLabel(desktopCategoryRangeText({analysis.startDate, analysis.endDate}),
                                          QStringLiteral("category_analysis_range"), 14, QFont::Normal, scheme.onSurfaceVariant, content));
    column->addSpacing(24);
    column->addWidget(desktopCategoryLabel(desktopCategoryTotalLabel(), QString(), 14, QFont::Normal, scheme.onSurfaceVariant, content));
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    column->addWidget(desktopCategoryLabel(formatter->format(analysis.totalAmount), QStringLiteral("category_analysis_total"), 28,
                                          QFont::Bold, scheme.onSurface, content));
    column->addSpacing(32);
    if (analysis.categories.isEmpty()) {
        column->addWidget(desktopCategoryEmptyView(QStringLiteral("pie_chart_outline"), content));
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(32);
        QWidget* pie = buildPieChart(analysis, content);
        pie->setFixedWidth(320);
        row->addWidget(pie, 0, Qt::AlignTop);
        row->addWidget(buildCategoryList(analysis, content), 1, Qt::AlignTop);
        column->addLayout(row);
    }
    column->addStretch(1);
    return scroll;
}

QWidget* DesktopCategoryAnalysisScreen::buildPieChart(const CategoryAnalysisEntity& analysis, QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QList<DesktopCategoryDonutSection> sections;
    for (int i = 0; i < analysis.categories.size(); ++i) {
        const CategoryAnalysisItem& item = analysis.categories[i];
        sections.append({double(item.amount), categoryColour(i),
                         item.percentage >= kAnalysisTitledShare ? item.percentageText() : QString()});
    }
    column->addWidget(new DesktopCategoryDonutChart(sections, _donutShown, panel));
    _donutShown = sections;
    auto* legend = new QWidget(panel);
    legend->setObjectName(QStringLiteral("category_analysis_legend"));
    auto* flow = new FlowLayout(legend, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < std::min<int>(kAnalysisLegendCount, int(analysis.categories.size())); ++i) {
        const CategoryAnalysisItem& item = analysis.categories[i];
        auto* entry = new QWidget(legend);
        entry->setObjectName(QStringLiteral("category_analysis_legend_entry"));
        auto* line = new QHBoxLayout(entry);
        line->setContentsMargins(0, 0, 4, 0);
        line->setSpacing(0);
        line->addWidget(new AnalysisLegendDot(categoryColour(i), entry));
        line->addSpacing(6);
        line->addWidget(new CategoryIconSmall(item.emoji, 14, entry));
        line->addSpacing(4);
        QLabel* name = plainLabel(item.categoryName, QStringLiteral("category_analysis_legend_name"), entry, 12);
        name->setWordWrap(false);
        line->addWidget(name);
        flow->addWidget(entry);
    }
    column->addWidget(legend);
    return panel;
}

QWidget* DesktopCategoryAnalysisScreen::buildCategoryList(const CategoryAnalysisEntity& analysis, QWidget* parent) {
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("category_analysis_list"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(plainLabel(tr3(QStringLiteral("카테고리별 지출"), QStringLiteral("カテゴリー別支出"), QStringLiteral("Spending by Category")),
                                 QString(), list, 16, QFont::DemiBold));
    column->addSpacing(12);
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    for (int i = 0; i < analysis.categories.size(); ++i) {
        const CategoryAnalysisItem item = analysis.categories[i];
        column->addWidget(new DesktopCategoryAnalysisCard(item, categoryColour(i), *formatter, [this, item] { openCategory(item); }, list));
        column->addSpacing(12);
    }
    return list;
}

void DesktopCategoryAnalysisScreen::openCategory(const CategoryAnalysisItem& item) {
    AnalyticsService::instance().logStatsCategoryTapped(item.categoryName, QStringLiteral("desktop_category_analysis"));
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    // The id travels as one path segment, whatever it holds.
    if (navigator) navigator->push(QStringLiteral("/stats/category/") + QString::fromLatin1(QUrl::toPercentEncoding(item.categoryId)));
}

// The views have no meta-object of their own: found by name, then by type.
QList<DesktopCategoryAnalysisCard*> DesktopCategoryAnalysisScreen::cards() const {
    QList<DesktopCategoryAnalysisCard*> found;
    if (!_body) return found;
    for (QWidget* widget : _body->findChildren<QWidget*>(QStringLiteral("category_analysis_card")))
        if (auto* card = dynamic_cast<DesktopCategoryAnalysisCard*>(widget)) found.append(card);
    return found;
}

DesktopCategoryDonutChart* DesktopCategoryAnalysisScreen::donut() const {
    return _body ? dynamic_cast<DesktopCategoryDonutChart*>(_body->findChild<QWidget*>(QStringLiteral("category_analysis_donut"))) : nullptr;
}

QStringList DesktopCategoryAnalysisScreen::legendNames() const {
    QStringList names;
    if (!_body) return names;
    for (QLabel* label : _body->findChildren<QLabel*>(QStringLiteral("category_analysis_legend_name"))) names << label->text();
    return names;
}

}  // namespace quillet
