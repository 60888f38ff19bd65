/*
 * Shows a month's largest categories in a card and, when the switch is on, compares each with the
 * month before. Data takes two paths: rebuild waits for the review service, updateFuture
 * subscribes to the month's reviews, take accepts the first settled result and showReview turns it
 * into content; watchPreviousMonth separately keeps the earlier amounts. Both paths end in
 * applyComparison, so they may finish in either order. _wanted is the period asked for, _loaded
 * the one a review was last started for, and _pending tells whether that review is still awaited.
 */
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "core/shell/compare_toggle_notifier.h"
#include "features/stats/domain/monthly_expense_stats.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/presentation/desktop_category_search_query.h"
#include "features/stats/presentation/widgets/desktop_category_panel_body.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "widgets/progress_spinner.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Keeps the order of topCategories, which applyComparison relies on when it passes previous
// amounts by position.
QList<DesktopCategoryPanelEntry> panelEntriesOf(const MonthlyReviewEntity& review) {
    QList<DesktopCategoryPanelEntry> entries;
    for (const CategorySpending& item : review.topCategories)
        entries.append({item.categoryId, item.categoryName, item.amount, item.percentage});
    return entries;
}

// The fixed height keeps the card from shrinking to the size of the spinner while it waits.
QWidget* analysisPanelProgress(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("category_panel_progress"));
    box->setFixedHeight(300);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new ProgressSpinner(32, box), 0, Qt::AlignCenter);
    return box;
}

}  // namespace

DesktopCategoryAnalysisPanel::DesktopCategoryAnalysisPanel(ProviderContainer& container, int year, int month, int reloadCounter,
                                                           Navigator* navigator, QWidget* parent)
    : DesktopStatsCard(desktopCategoryPanelTitle(), QStringLiteral("donut_large"), parent),
      _container(container),
      _navigator(navigator),
      _wanted{year, month, reloadCounter} {
    setObjectName(QStringLiteral("category_analysis_panel"));
    _compareSwitch = new QCheckBox(tr3(QStringLiteral("전월비교"), QStringLiteral("前月比較"), QStringLiteral("Compare")), this);
    _compareSwitch->setObjectName(QStringLiteral("category_panel_compare"));
    _compareSwitch->hide();
    setTrailing(_compareSwitch);
    // The stored state is set before the toggled signal is connected below, so opening the panel
    // does not flip the shared setting.
    const std::shared_ptr<CompareToggleNotifier> compare = _container.read(compareToggleProvider);
    _compareSwitch->setChecked(compare->state());
    connect(compare.get(), &CompareToggleNotifier::stateChanged, this, [this](bool on) {
        // Without the blocker, setChecked would emit toggled, and that would toggle the shared
        // state again.
        const QSignalBlocker quiet(_compareSwitch);
        _compareSwitch->setChecked(on);
        applyComparison();
    });
    connect(_compareSwitch, &QCheckBox::toggled, this, [this](bool) {
        fireAndForget(_container.read(compareToggleProvider)->toggle(), QStringLiteral("StatsTab"));
    });
    // No immediate call is needed, because the constructor ends with its own rebuild.
    // watchPreviousMonth may call applyComparison at once, so it has to come after the switch is
    // made; with no body yet, that call only sets the switch's visibility.
    _serviceSubscription = _container.listen(
        monthlyReviewServiceFutureProvider, this, [this](const auto&) { rebuild(); }, /*fireImmediately=*/false);
    watchPreviousMonth();
    rebuild();
}

// The callbacks capture this, so the subscriptions are ended before the members they use go away.
DesktopCategoryAnalysisPanel::~DesktopCategoryAnalysisPanel() {
    _serviceSubscription.cancel();
    _previousSubscription.cancel();
    _reviewSubscription.cancel();
}

// An unchanged period leads only to rebuild, which starts no second review for a period already in
// _loaded. A new reload counter alone counts as a change and renews both subscriptions.
void DesktopCategoryAnalysisPanel::setPeriod(int year, int month, int reloadCounter) {
    const Triple wanted{year, month, reloadCounter};
    if (wanted == _wanted) {
        rebuild();
        return;
    }
    _wanted = wanted;
    watchPreviousMonth();
    rebuild();
}

// The old subscription is cancelled first so that figures of the former period cannot arrive late.
// A value replaces the amounts, a settled result without one clears them, and loading without a
// value leaves them alone.
void DesktopCategoryAnalysisPanel::watchPreviousMonth() {
    // The month before's whole amounts, from the snapshot the body's panels share.
    _previousSubscription.cancel();
    const auto& provider = monthlyExpenseFiguresProvider(MonthlyStatsKey{_wanted.year, _wanted.month, _wanted.reloadCounter});
    const auto take = [this](const AsyncValue<std::shared_ptr<const MonthlyExpenseFigures>>& figures) {
        // A reload keeps the amounts shown until its own arrive.
        if (figures.hasValue() && *figures) {
            _previousAmounts = (*figures)->previousWholeAmounts;
        } else if (!figures.isLoading) {
            _previousAmounts.reset();
        } else {
            return;
        }
        applyComparison();
    };
    _previousSubscription = _container.listen(provider, this, take, /*fireImmediately=*/true);
}

QString DesktopCategoryAnalysisPanel::loadFailedText() {
    return tr3(QStringLiteral("로드 실패"), QStringLiteral("読み込み失敗"), QStringLiteral("Failed to load"));
}

// Chooses between three situations: the service failed, it is not there yet, or it can be used. An
// error beside an older value does not count as a failure.
void DesktopCategoryAnalysisPanel::rebuild() {
    const AsyncValue<std::shared_ptr<MonthlyReviewService>> service = _container.read(monthlyReviewServiceFutureProvider);
    if (service.hasError() && !service.hasValue()) {
        _body = nullptr;
        _showingProgress = false;
        _pending = false;
        _reviewSubscription.cancel();
        // With no loaded period, updateFuture starts a fresh review once the service recovers,
        // even for the same month.
        _loaded.reset();
        setContent(desktopCategoryPanelMessage(loadFailedText(), this));
        return;
    }
    if (!service.hasValue() || !*service) {
        // The flag spares the spinner from being made again on each rebuild during the wait.
        if (!_showingProgress) {
            _body = nullptr;
            setContent(analysisPanelProgress(this));
            _showingProgress = true;
        }
        return;
    }
    updateFuture();
}

// Going from 2024, 3, counter 1 to 2024, 3, counter 2 keeps the old review on show, while going to
// month 4 drops it. Either way _reviewStarts grows by one.
void DesktopCategoryAnalysisPanel::updateFuture() {
    if (_loaded && *_loaded == _wanted) return;
    // Another month shows the progress; a reload of the month shown keeps
    // its rows until the new review arrives, and keeps them then when they
    // are the same.
    const bool sameMonth = _loaded && _loaded->year == _wanted.year && _loaded->month == _wanted.month && _review;
    // Set when the review is started, not when it arrives, so further rebuilds meanwhile return at
    // the top.
    _loaded = _wanted;
    ++_reviewStarts;
    _pending = true;
    if (!sameMonth) _review.reset();
    _reviewSubscription.cancel();
    const auto& reviews = monthlyExpenseReviewsProvider(MonthlyStatsKey{_wanted.year, _wanted.month, _wanted.reloadCounter});
    _reviewSubscription = _container.listen(
        reviews, this, [this](const AsyncValue<std::shared_ptr<const MonthlyExpenseReviews>>& state) { take(state); },
        /*fireImmediately=*/false);
    // The listener does not fire at once, so a result already there is taken here. Listening first
    // means no change is missed in between.
    take(_container.read(reviews));
    // Another month still being read shows the progress meanwhile.
    if (!sameMonth && _pending) showReview();
}

// Accepts one result per start: once _pending is false, later notifications are ignored until
// updateFuture sets it again. Loading without a value keeps waiting, and a settled state without a
// value becomes the Failure prepared here.
void DesktopCategoryAnalysisPanel::take(const AsyncValue<std::shared_ptr<const MonthlyExpenseReviews>>& state) {
    if (!_pending) return;
    Result<MonthlyReviewEntity> review = Failure(QStringLiteral("monthly review failed"));
    if (state.hasValue() && *state) {
        review = (*state)->first;
    } else if (state.isLoading) {
        return;
    }
    _pending = false;
    // An equal review leaves the content alone, but a successful one needs a body on screen for
    // that; otherwise showReview has to build the content.
    if (_review && *_review == review && (_body || !review.isSuccess())) {
        applyComparison();
        return;
    }
    _review = std::move(review);
    showReview();
}

void DesktopCategoryAnalysisPanel::showReview() {
    // setEntries stands last in the condition because it changes the rows when it succeeds. When
    // it refuses, nothing has changed and a new body is made below.
    if (_body && _review && _review->isSuccess() && !_review->value().topCategories.isEmpty() &&
        _body->setEntries(panelEntriesOf(_review->value()))) {
        // The same rows with other figures: set in place.
        applyComparison();
        return;
    }
    // The pointer is cleared before the content is replaced, so no later step works on the former
    // body.
    _body = nullptr;
    _showingProgress = !_review;
    if (!_review) {
        setContent(analysisPanelProgress(this));
    } else if (!_review->isSuccess()) {
        setContent(desktopCategoryPanelMessage(tr3(QStringLiteral("데이터 없음"), QStringLiteral("データなし"), QStringLiteral("No data")), this));
    } else if (_review->value().topCategories.isEmpty()) {
        setContent(desktopCategoryPanelMessage(desktopCategoryPanelNoSpendingText(), this));
    } else {
        // A position becomes a category name through the entries held at the time of the tap,
        // since setEntries may have replaced those the body was made with. The rest row passes
        // none and searches the month without a category.
        _body = new DesktopCategoryPanelBody(panelEntriesOf(_review->value()), _container.read(currencyFormatterProvider),
                                             [this](std::optional<int> at) {
                                                 // Only the body shown takes taps; it holds the entries shown.
                                                 if (at && !_body) return;
                                                 navigateToSearch(at ? std::optional<QString>(_body->entries().at(*at).name) : std::nullopt);
                                             },
                                             this);
        setContent(_body);
    }
    applyComparison();
}

// Without earlier amounts the switch is hidden and the rows show shares, whatever the shared
// toggle says. It may run before there is a body or a review, and then stops after setting the
// visibility.
void DesktopCategoryAnalysisPanel::applyComparison() {
    const bool hasPrevious = _previousAmounts && !_previousAmounts->isEmpty();
    _compareSwitch->setVisible(hasPrevious);
    if (!_body || !_review || !_review->isSuccess()) return;
    if (!hasPrevious || !_container.read(compareToggleProvider)->state()) {
        _body->setPreviousAmounts(std::nullopt);
        return;
    }
    QList<qint64> previous;
    // A category missing from the month before counts as 0, so a current 30000 shows as a rise of
    // 30000.
    for (const CategorySpending& item : _review->value().topCategories) previous.append(_previousAmounts->value(item.categoryId, 0));
    _body->setPreviousAmounts(previous);
}

// A navigator given to the constructor wins over the one found from the widget; with neither, the
// tap does nothing.
void DesktopCategoryAnalysisPanel::navigateToSearch(const std::optional<QString>& categoryName) {
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    if (!navigator) return;
    navigator->push(desktopCalendarMonthCategorySearchLink(_wanted.year, _wanted.month, Clock::current().now(), categoryName));
}

}  // namespace quillet
