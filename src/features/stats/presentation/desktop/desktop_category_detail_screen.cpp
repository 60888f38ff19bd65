/*
 * Shows one category's spending day by day: a total, a line chart and a list of the days with
 * spending, newest first. reload() shows the spinner and starts load(), which stores days or an
 * error; render() then picks the body and, for days, fills the kept page through showDays() and
 * showDailyList(). An answer whose generation is no longer the current one is dropped. The title
 * and its icon run apart from this: they follow the category notifier's changes, whatever the body
 * shows.
 */
#include "features/stats/presentation/desktop/desktop_category_detail_screen.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/presentation/desktop/desktop_category_daily_line_chart.h"
#include "features/stats/presentation/desktop/desktop_category_period_chips.h"
#include "features/stats/presentation/desktop/desktop_category_screen_views.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/categories_notifier.h"
#include "services/category_service.h"
#include "theme/app_colors.h"
#include "theme/scheme_colors.h"
#include "widgets/box_decoration.h"
#include "widgets/category_icon.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

// One day of the daily list: its date and amount, its outline painted, not
// styled, since a month has up to 31; kept across loads.
class DesktopCategoryDetailScreen::DayRow : public QWidget {
public:
    // The texts stay empty until setDay(); the outline colour is worked out once here, not at each
    // paint.
    DayRow(const SchemeColors& scheme, QWidget* parent) : QWidget(parent), _border(row_painting::withAlpha(scheme.outlineVariant, 0.5)) {
        setObjectName(QStringLiteral("category_detail_row"));
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(12, 12, 12, 12);
        _date = desktopCategoryLabel(QString(), QStringLiteral("category_detail_row_date"), 14, QFont::Normal, scheme.onSurface, this);
        line->addWidget(_date);
        line->addStretch(1);
        _amount = desktopCategoryLabel(QString(), QStringLiteral("category_detail_row_amount"), 14, QFont::DemiBold, scheme.onSurface, this);
        line->addWidget(_amount);
    }
    void setDay(const QString& date, const QString& amount) {
        _date->setText(date);
        _amount->setText(amount);
    }
    // Date and amount joined by a bar, the form in which listRows() returns a row.
    QString text() const { return _date->text() + QStringLiteral("|") + _amount->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moved in by half a pixel on each side, so that a 1 pixel stroke centred on the rectangle
        // stays inside the widget and falls on whole pixels.
        BoxDecoration{Qt::transparent, 8, _border, 1}.paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor _border;
    QLabel* _date;
    QLabel* _amount;
};

DesktopCategoryDetailScreen::DesktopCategoryDetailScreen(ProviderContainer& container, QString categoryId, QWidget* parent)
    : QWidget(parent), _container(container), _categoryId(std::move(categoryId)) {
    setObjectName(QStringLiteral("DesktopCategoryDetailScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* header = new PageHeader(QString(), this);
    _title = header->title();
    _title->setObjectName(QStringLiteral("category_detail_title"));
    // The stored "emoji" is an icon name: it is drawn, not printed, before the name.
    _titleEmoji = CategoryService::getEmojiSync(_categoryId);
    _titleIcon = new CategoryIconSmall(_titleEmoji, 20, header);
    // Inserting at the title's index puts the icon right before it and moves the title one place
    // on. If the header's layout is of another kind, the icon stays a child of the header without
    // a place in the layout.
    if (auto* line = qobject_cast<QHBoxLayout*>(header->layout())) line->insertWidget(line->indexOf(_title), _titleIcon);
    root->addWidget(header);
    _bodies.spinner = desktopCategoryLoadingView(this);
    root->addWidget(_bodies.spinner);
    // The title follows the category list, from its cached fallback until it is loaded.
    const std::shared_ptr<CategoriesNotifier> categories = _container.read(categoriesProvider);
    // Passing this as the context ends the connection with the screen, so a later change cannot
    // reach a deleted one. The signal reports only later changes, hence the direct updateTitle()
    // after it.
    connect(categories.get(), &CategoriesNotifier::stateChanged, this, [this] { updateTitle(); });
    updateTitle();
    reload();
}

// The name is set on every change, but the icon is replaced only when its stored name differs, so
// most of the work is skipped for changes to other categories.
void DesktopCategoryDetailScreen::updateTitle() {
    _title->setText(CategoryService::getNameSync(_categoryId));
    const QString emoji = CategoryService::getEmojiSync(_categoryId);
    if (emoji == _titleEmoji) return;
    _titleEmoji = emoji;
    QWidget* header = _titleIcon->parentWidget();
    auto* line = qobject_cast<QHBoxLayout*>(header->layout());
    auto* icon = new CategoryIconSmall(emoji, 20, header);
    // The new icon goes in at the old one's index, so this has to come before the old one leaves
    // the layout.
    if (line) line->insertWidget(line->indexOf(_titleIcon), icon);
    _titleIcon->hide();
    if (line) line->removeWidget(_titleIcon);
    // Deletion waits for the event loop, so the old icon was hidden and taken out of the layout
    // first; otherwise both could show side by side until then.
    _titleIcon->deleteLater();
    _titleIcon = icon;
}

void DesktopCategoryDetailScreen::choosePeriod(stats::PeriodFilter filter) {
    _filter = filter;
    reload();
}

// The old days stay in _days during the load but are not shown, since _loading decides first in
// render(). Raising the generation outdates the loads still waiting.
void DesktopCategoryDetailScreen::reload() {
    _loading = true;
    _error.reset();
    render();
    fireAndForget(load(++_generation, _filter), QStringLiteral("CategoryDetail"));
}

// The screen may be destroyed, or another period chosen, during either wait, so current() is asked
// after each one before a member is used. Period and generation are this call's own copies.
QCoro::Task<void> DesktopCategoryDetailScreen::load(int generation, stats::PeriodFilter filter) {
    QPointer<DesktopCategoryDetailScreen> self(this);
    ProviderContainer& container = _container;
    // A copy held by the coroutine: the id passed to the service stays valid even if the screen
    // goes away during the wait.
    const QString categoryId = _categoryId;
    const auto current = [&] { return self && generation == _generation; };
    try {
        std::shared_ptr<CategoryAnalysisService> service = co_await container.future(categoryAnalysisServiceFutureProvider);
        if (!current()) co_return;
        // Calendar weeks and months here: no budget cycle applies.
        const Result<StatsDateRange> range = DateRangeHelper().getRange(filter);
        // Starts as a failure carrying the range's message. If the range fails, the service is not
        // asked and that message ends up in _error; if it succeeds, the empty failure is replaced
        // by the service's answer.
        Result<QList<DailyAmount>> result = Failure(range.isSuccess() ? QString() : range.message());
        if (range.isSuccess()) result = co_await service->getCategoryDailyTrend(categoryId, range.value());
        if (!current()) co_return;
        if (result.isSuccess()) {
            _days = std::move(result).value();
        } else {
            _error = result.message();
        }
    } catch (const std::exception& error) {
        // An outdated load must not put its error over the state of a newer one, nor write to a
        // destroyed screen.
        if (!current()) co_return;
        _error = QString::fromUtf8(error.what());
    }
    _loading = false;
    render();
}

// Spinner and page are kept, while the error and empty views are made anew for each pass. The
// empty view stands for a missing or empty list; days that are all 0 still get the page, with a
// flat chart and the list's own empty text.
void DesktopCategoryDetailScreen::render() {
    QWidget* next = nullptr;
    if (_loading) {
        next = _bodies.spinner;
    } else if (_error) {
        next = desktopCategoryErrorView(_error, [this] {
            // Remains set until reload() returns, so the render() inside it knows that the error
            // view's button is still running.
            const QScopedValueRollback fromBody(_bodyOnStack, true);
            reload();
        }, this);
    } else if (!_days || _days->isEmpty()) {
        next = desktopCategoryEmptyView(QStringLiteral("show_chart"), this);
    } else {
        if (!_bodies.page) _bodies.page = buildPage();
        showDays(*_days);
        next = _bodies.page;
    }
    _bodies.show(this, next, _bodyOnStack);
}

// Builds the fixed parts once, with no figures yet. Only the parts that change with a load are
// kept as members; the column itself is needed just here.
QWidget* DesktopCategoryDetailScreen::buildPage() {
    const SchemeColors& scheme = SchemeColors::of(this);
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = desktopCategoryScrollPage(QStringLiteral("category_detail_scroll"), this, column);
    scroll->hide();
    QWidget* content = column->parentWidget();

    _chips = new DesktopCategoryPeriodChips(_filter, [this](stats::PeriodFilter filter) {
        const QScopedValueRollback fromBody(_bodyOnStack, true);
        choosePeriod(filter);
    }, content);
    column->addWidget(_chips);
    column->addSpacing(16);
    column->addWidget(desktopCategoryLabel(desktopCategoryTotalLabel(), QString(), 14, QFont::Normal, scheme.onSurfaceVariant, content));
    _total = desktopCategoryLabel(QString(), QStringLiteral("category_detail_total"), 28, QFont::Bold, scheme.onSurface, content);
    column->addWidget(_total);
    column->addSpacing(32);

    auto* row = new QHBoxLayout;
    row->setSpacing(32);
    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(plainLabel(tr3(QStringLiteral("일별 지출"), QStringLiteral("日別支出"), QStringLiteral("Daily Spending")), QString(),
                               content, 16, QFont::DemiBold));
    // Starts without days, for which the chart paints nothing; showDays() gives it the first list
    // before the page is shown.
    _chart = new DesktopCategoryDailyLineChart({}, _container.read(currencyFormatterProvider), content);
    left->addWidget(_chart);
    left->addStretch(1);
    // Stretch 3 against 2 for the list: of 1000 pixels beside the gap, about 600 go to the chart
    // and 400 to the list.
    row->addLayout(left, 3);
    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    right->addWidget(plainLabel(tr3(QStringLiteral("일별 상세"), QStringLiteral("日別詳細"), QStringLiteral("Daily Details")), QString(),
                                content, 16, QFont::DemiBold));
    auto* list = new QWidget(content);
    list->setObjectName(QStringLiteral("category_detail_list"));
    _listColumn = new QVBoxLayout(list);
    _listColumn->setContentsMargins(0, 0, 0, 0);
    _listColumn->setSpacing(8);
    right->addWidget(list);
    right->addStretch(1);
    row->addLayout(right, 2);
    column->addLayout(row);
    column->addStretch(1);
    return scroll;
}

// Total and chart take the whole list, with days of 0 as points on the baseline; the daily list
// leaves those out. One formatter serves total and chart, so their amounts read alike.
void DesktopCategoryDetailScreen::showDays(const QList<DailyAmount>& days) {
    _chips->setSelected(_filter);
    qint64 total = 0;
    for (const DailyAmount& day : days) total += day.amount;
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    _total->setText(formatter->format(total));
    _chart->setDays(days, formatter);
    showDailyList(days);
}

void DesktopCategoryDetailScreen::showDailyList(const QList<DailyAmount>& days) {
    QList<DailyAmount> spent;
    for (const DailyAmount& day : days)
        if (day.amount > 0) spent.append(day);
    // Newest day first; the stable sort leaves entries with the same date in the order they came.
    std::stable_sort(spent.begin(), spent.end(), [](const DailyAmount& a, const DailyAmount& b) { return a.date > b.date; });
    QWidget* list = _listColumn->parentWidget();
    const SchemeColors& scheme = SchemeColors::of(this);
    // Made at the first list without spending and kept until one has some, so repeated empty lists
    // do not add a second label.
    if (spent.isEmpty() && !_listEmpty) {
        _listEmpty = desktopCategoryLabel(tr3(QStringLiteral("지출 내역이 없습니다"), QStringLiteral("支出履歴がありません"),
                                              QStringLiteral("No expense records")),
                                          QStringLiteral("category_detail_list_empty"), 14, QFont::Normal, scheme.onSurfaceVariant, list);
        // Index 0 puts the label above the hidden rows kept from earlier loads.
        _listColumn->insertWidget(0, _listEmpty);
    } else if (!spent.isEmpty() && _listEmpty) {
        delete _listEmpty;
        _listEmpty = nullptr;
    }
    // The day follows the currency's pattern and locale, not the interface language.
    const std::shared_ptr<const CurrencyConfig> config = _container.read(currencyConfigProvider);
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    // Rows are added up to the longest list so far and not removed. After 20 days with spending, a
    // list of 5 reuses the first five rows and hides the other 15.
    while (_rows.size() < spent.size()) {
        auto* row = new DayRow(scheme, list);
        _listColumn->addWidget(row);
        _rows.append(row);
    }
    _shownRows = int(spent.size());
    for (int i = 0; i < _rows.size(); ++i) {
        // _rows can be longer than spent, so the index is checked before spent[i] is read; surplus
        // rows keep their old texts while hidden.
        if (i < _shownRows) _rows[i]->setDay(config->formatDateWithDay(spent[i].date.date()), formatter->format(spent[i].amount));
        _rows[i]->setVisible(i < _shownRows);
    }
}

// The kept chart still holds the last days while the spinner or an error is up, so null is
// returned unless the page is the body shown.
DesktopCategoryDailyLineChart* DesktopCategoryDetailScreen::chart() const { return _bodies.shownPage() ? _chart : nullptr; }

QStringList DesktopCategoryDetailScreen::listRows() const {
    QStringList rows;
    if (!_bodies.shownPage()) return rows;
    // Stops at _shownRows, since the rows after it are hidden and carry texts of an earlier load.
    for (int i = 0; i < _shownRows; ++i) rows << _rows[i]->text();
    return rows;
}

}  // namespace quillet
