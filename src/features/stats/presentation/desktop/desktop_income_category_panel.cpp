/*
 * Draws the incomes of a period as one row per category and keeps the rows in step with the
 * categories, the compare switch and the amounts of the month before. Each of these sources, as
 * well as setIncomes, ends in render(), which gathers the current inputs, compares them with those
 * last drawn and picks the cheapest way to show them: nothing, new comparison amounts, new figures
 * in the rows, or a rebuilt list. The switch holds no state of its own; it passes a click to the
 * shared notifier and is set again from there. Row widgets and their keys sit in two parallel
 * lists that must always change together.
 */
#include "features/stats/presentation/desktop/desktop_income_category_panel.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "core/shell/compare_toggle_notifier.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/domain/income_search_nav.h"
#include "features/stats/domain/income_stats_builders.h"
#include "features/stats/presentation/income_stats_providers.h"
#include "features/stats/presentation/widgets/desktop_income_category_row.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

namespace {

const QColor kIncomePanelEmptyLight = QColor::fromRgba(0xFF5A7C79);
const QColor kIncomePanelEmptyDark = QColor::fromRgba(0xFFA0A0A0);

QString incomeByCategoryTitle() {
    return tr3(QStringLiteral("카테고리별 수입"), QStringLiteral("カテゴリー別収入"), QStringLiteral("Income by Category"));
}

}  // namespace

DesktopIncomeCategoryPanel::DesktopIncomeCategoryPanel(ProviderContainer& container, QList<Income> incomes, qint64 total,
                                                       QDateTime rangeStart, QDateTime rangeEnd,
                                                       std::optional<CalendarMonthKey> compareKey, Navigator* navigator,
                                                       QWidget* parent)
    : DesktopStatsCard(incomeByCategoryTitle(), QStringLiteral("donut_small"), parent),
      _container(container),
      _incomes(std::move(incomes)),
      _total(total),
      _start(std::move(rangeStart)),
      _end(std::move(rangeEnd)),
      _compareKey(compareKey),
      _navigator(navigator) {
    setObjectName(QStringLiteral("income_category_panel"));
    _compareSwitch = new QCheckBox(tr3(QStringLiteral("전월비교"), QStringLiteral("前月比較"), QStringLiteral("Compare")), this);
    _compareSwitch->setObjectName(QStringLiteral("income_panel_compare"));
    _compareSwitch->hide();
    setTrailing(_compareSwitch);
    const std::shared_ptr<CompareToggleNotifier> compare = _container.read(compareToggleProvider);
    // Set before toggled is connected below, so that taking over the stored state doesn't count as
    // a click and toggle the notifier.
    _compareSwitch->setChecked(compare->state());
    connect(compare.get(), &CompareToggleNotifier::stateChanged, this, [this](bool) { render(); });
    // A click only asks the notifier to toggle; the rows change when its stateChanged comes back
    // into render().
    connect(_compareSwitch, &QCheckBox::toggled, this,
            [this](bool) { fireAndForget(_container.read(compareToggleProvider)->toggle(), QStringLiteral("StatsTab")); });
    _container.listen(incomeCategoriesProvider, this, [this](const auto&) { render(); });
    if (_compareKey) {
        // Reports at once, so with a compare key the first render() already runs in here and the
        // call at the end of the constructor finds nothing new. Without a key that last call does
        // the first drawing.
        _container.listen(
            monthlyPreviousIncomeAmountsProvider(*_compareKey), this,
            [this](const AsyncValue<QMap<QString, qint64>>& state) {
                // With no value to show, the comparison is dropped altogether, which hides the
                // switch and returns the rows to their shares.
                _previous = state.hasValue() ? std::optional(*state) : std::nullopt;
                render();
            },
            /*fireImmediately=*/true);
    }
    render();
}

void DesktopIncomeCategoryPanel::setIncomes(QList<Income> incomes, qint64 total, QDateTime rangeStart, QDateTime rangeEnd) {
    if (incomes == _incomes && total == _total && rangeStart == _start && rangeEnd == _end) return;
    _incomes = std::move(incomes);
    _total = total;
    _start = std::move(rangeStart);
    _end = std::move(rangeEnd);
    // The incomes are not part of RenderedInputs, so this flag is what tells render() that they
    // moved; without it a save would look like an unchanged report.
    _incomesChanged = true;
    render();
}

// An empty map counts as no month before, so the switch isn't offered when every row would be
// compared with nothing.
bool DesktopIncomeCategoryPanel::hasPrevious() const { return _previous && !_previous->isEmpty(); }

void DesktopIncomeCategoryPanel::render() {
    const AsyncValue<QList<IncomeCategory>> categoriesState = _container.read(incomeCategoriesProvider);
    const QList<IncomeCategory> categories = categoriesState.hasValue() ? *categoriesState : QList<IncomeCategory>{};
    QHash<QString, QString> names;
    for (const IncomeCategory& category : categories) names.insert(category.id, category.name);

    // Largest first; equal sums in the order the categories were first met.
    QList<QPair<QString, qint64>> sums;
    {
        const QMap<QString, qint64> byKey = sumRoundedIncomesByCategory(_incomes, categories);
        QStringList met;
        // The ids of the loaded categories; incomeCategoryKey needs them to choose the key of an
        // income.
        QSet<QString> known(names.keyBegin(), names.keyEnd());
        for (const Income& income : _incomes) {
            const QString key = incomeCategoryKey(income, known);
            if (!met.contains(key)) met << key;
        }
        for (const QString& key : met) sums.append({key, byKey.value(key)});
        // The sort must be stable to keep the order of `met` among equals: sums met as A 300, B
        // 500, C 300 become B, A, C.
        std::stable_sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    }

    const bool compareOn = _container.read(compareToggleProvider)->state();
    // Watched values may report again unchanged; the rows stay then.
    RenderedInputs inputs{names, _previous, compareOn};
    if (_rendered && *_rendered == inputs && !_incomesChanged) return;
    // Only the switch moved: the rows stay and fade between share and badge.
    const bool onlySwitched =
        _rendered && !_incomesChanged && _rendered->names == inputs.names && _rendered->previous == inputs.previous;
    // Only the incomes moved, and their categories stand in the same order.
    const bool onlyFigures = _rendered && _incomesChanged && *_rendered == inputs && !_rows.isEmpty() && sums.size() == _rows.size() &&
                             std::equal(sums.cbegin(), sums.cend(), _rowKeys.cbegin(), [](const auto& sum, const QString& key) {
                                 return sum.first == key;
                             });
    _incomesChanged = false;
    _rendered = std::move(inputs);
    {
        // setChecked would emit toggled and send the notifier another toggle, so the signals are
        // blocked while the box follows the state.
        const QSignalBlocker quiet(_compareSwitch);
        _compareSwitch->setChecked(compareOn);
    }
    _compareSwitch->setVisible(hasPrevious());
    if (onlySwitched) {
        // A category without incomes in the month before is compared with 0; an empty optional
        // instead puts the row back to its share.
        for (int i = 0; i < _rows.size(); ++i)
            _rows[i]->setPreviousAmount(compareOn && hasPrevious() ? std::optional(_previous->value(_rowKeys.value(i), 0)) : std::nullopt);
        return;
    }

    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    // A total below 1 gives a share of 0 instead of a division by zero; 250 of 1000 gives 0.25.
    const auto shareOf = [this](qint64 amount) { return _total >= 1 ? double(amount) / double(_total) : 0.0; };
    const auto previousOf = [&](const QString& key) {
        return compareOn && hasPrevious() ? std::optional(_previous->value(key, 0)) : std::nullopt;
    };
    // One row that can't take figures now is enough to rebuild the whole list, so the rows never
    // end up half updated.
    if (onlyFigures && std::all_of(_rows.cbegin(), _rows.cend(), [](const DesktopIncomeCategoryRow* row) { return row->takesFigures(); })) {
        for (int i = 0; i < _rows.size(); ++i) _rows[i]->setFigures(sums[i].second, shareOf(sums[i].second), formatter, previousOf(_rowKeys[i]));
        return;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Only the pointers are dropped here; the row widgets are children of the content widget they
    // were built into.
    _rows.clear();
    _rowKeys.clear();
    if (_incomes.isEmpty()) {
        QLabel* empty = plainLabel(tr3(QStringLiteral("수입 내역이 없어요"), QStringLiteral("収入記録がありません"),
                                       QStringLiteral("No income records")),
                                   QStringLiteral("income_panel_empty"), content);
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg(cssColour(AppColors::of(this).isDark ? kIncomePanelEmptyDark : kIncomePanelEmptyLight)));
        column->addSpacing(32);
        column->addWidget(empty);
        column->addSpacing(32);
    }
    for (const auto& [key, amount] : sums) {
        const bool known = key != kIncomeUnknownCategoryKey;
        const QString name = known ? names.value(key) : tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
        const double share = shareOf(amount);
        std::function<void()> onTap;
        // Incomes under the unknown key have no category id to search for, so their row gets an
        // empty callback.
        if (known) {
            onTap = [this, id = key] {
                // Looked up at the tap rather than at construction, and the range is read through
                // `this` as well, so a row kept across setIncomes opens the search with the
                // current dates.
                Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
                if (navigator) navigator->push(IncomeSearchNav::rangeUrl(_start, _end, QStringList{id}));
            };
        }
        auto* row = new DesktopIncomeCategoryRow(name, amount, share, formatter, std::move(onTap), previousOf(key), content);
        column->addWidget(row);
        _rows.append(row);
        _rowKeys.append(key);
    }
    setContent(content);
}

}  // namespace quillet
