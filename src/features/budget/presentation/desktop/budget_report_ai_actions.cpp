// The budget report's AI report action: the sheet and the request of the
// shown cycle or custom period.
#include "features/budget/presentation/desktop/budget_report_screen.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "features/ai_report/presentation/desktop/ai_report_sheet.h"
#include "features/budget/presentation/budget_report_loader.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/categories_notifier.h"
#include "services/device/connectivity_service.h"
#include "widgets/snack_message.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

QSet<QString> idSet(const QStringList& ids) { return QSet<QString>(ids.begin(), ids.end()); }

// A request that could not be put together (the payload failed) ends in the
// sheet's failure view instead of leaving it spinning.
QCoro::Task<void> requestShowingFailure(std::function<QCoro::Task<void>(bool)> action, bool regenerate,
                                        std::shared_ptr<QPointer<AiReportSheet>> sheet, QPointer<QWidget> screen) {
    // The parameters are taken by value so that they live in the coroutine's frame across the
    // await, after a fire-and-forget caller has returned. Both the sheet and the screen may be
    // destroyed during that time, so each is tested before use.
    try {
        co_await action(regenerate);
    } catch (...) {
        const QString message = describeException(std::current_exception());
        if (*sheet) (*sheet)->showRequestFailure(message);
        if (screen) SnackMessage::of(screen->window())->showMessage(message);
    }
}

}  // namespace

// Both runAiReport and decideAiReport come through here, and the flag keeps them from adding a
// listener per request. Listening comes before reading, so the instance handed out is already
// being watched.
std::shared_ptr<AiReportCoordinator> BudgetReportScreen::aiReportCoordinator() {
    // Listening keeps the released-when-unwatched coordinator alive while the report lives.
    if (!_aiReportSubscribed) {
        _container.listen(aiReportCoordinatorProvider, this, [](const auto&) {});
        _aiReportSubscribed = true;
    }
    return _container.read(aiReportCoordinatorProvider);
}

void BudgetReportScreen::openAiReportSheet() {
    // A second press while the sheet is up (a double click) opens nothing more.
    if (_aiReportSheet) return;
    // A QCoro task starts running at once, and runAiReport stores the sheet before its first
    // co_await. The guard above therefore already holds when a second press arrives.
    fireAndForget(runAiReport(), QStringLiteral("[BudgetReport]"));
}

// Decides at the moment of the press what the report is about and packs it into requestAction. The
// first request runs that action with false, and the sheet's callback runs the same one with true.
// Without a cycle and a review, or without a period in the chosen custom budget, it returns before
// a sheet is made.
QCoro::Task<void> BudgetReportScreen::runAiReport() {
    const std::shared_ptr<AiReportCoordinator> coordinator = aiReportCoordinator();
    const QString other = tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
    const BudgetReportState& state = _loader->state();
    std::function<QCoro::Task<void>(bool)> requestAction;
    if (!state.selectedCustomBudgetId) {
        if (!state.cycle || !state.review) co_return;
        // Copies, not references: a later regenerate asks for this same cycle and review even if
        // the loader has moved on.
        const BudgetCycle cycle = *state.cycle;
        const MonthlyReviewEntity review = *state.review;
        requestAction = [this, cycle, review, other](bool regenerate) {
            return requestAiReport(cycle, review, other, regenerate);
        };
    } else {
        // A count of 0 gives -1, meaning there is no period to report on.
        const int last = state.customPeriodCount() - 1;
        if (last < 0) co_return;
        const int index = state.viewedCustomPeriodIndex();
        const QString budgetId = *state.selectedCustomBudgetId;
        // Carries just the id and the index; the period itself is looked up again each time the
        // action runs.
        requestAction = [this, budgetId, index, other](bool regenerate) {
            return requestCustomAiReport(budgetId, index, other, regenerate);
        };
    }
    // Comes before the sheet is built on this coordinator and before the request starts, as
    // clearing later would act on the new run.
    coordinator->clear();

    const QPointer<BudgetReportScreen> alive(this);
    // Made before the sheet because the callback passed to the sheet's constructor already needs
    // it; it is filled once the sheet exists. The inner QPointer turns null when the sheet is
    // deleted on closing.
    const auto shownSheet = std::make_shared<QPointer<AiReportSheet>>();
    auto* sheet = new AiReportSheet(coordinator, _container.read(currencyFormatterProvider),
                                    [alive, requestAction, shownSheet] {
                                        // requestAction holds a raw this, so it may run only while
                                        // the screen still exists.
                                        if (alive)
                                            fireAndForget(requestShowingFailure(requestAction, true, shownSheet, alive.data()),
                                                          QStringLiteral("[BudgetReport]"));
                                    },
                                    this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    *shownSheet = sheet;
    _aiReportSheet = sheet;
    // open() returns at once, unlike exec(), so the request below runs while the sheet is on
    // screen.
    sheet->open();

    co_await requestShowingFailure(requestAction, false, shownSheet, this);
}

QCoro::Task<void> BudgetReportScreen::requestAiReport(BudgetCycle cycle, MonthlyReviewEntity review, QString other,
                                                      bool regenerate) {
    const QPointer<BudgetReportScreen> alive(this);
    AiReportRequest request;
    request.cycle = cycle;
    // The cycle of the day before this one starts, among the listed ones:
    // its last moment, not 24 hours back, which a 23-hour day would miss.
    const QDateTime dayBefore = cycle.start.addMSecs(-1);
    // A cycle starting on 25 March at 00:00 looks for 24 March 23:59:59.999, which falls in the
    // cycle that began on 25 February. If no listed cycle contains that moment, previousCycle is
    // left as it was.
    for (const BudgetCycle& listed : _loader->state().cycles)
        if (listed.contains(dayBefore)) request.previousCycle = listed;
    request.budgetAmount = review.totalBudget;
    // Categories with no amount, or with zero or less, get no entry at all rather than a zero.
    if (_loader->state().categoryBudgets)
        for (const CategoryBudgetEntity& entry : *_loader->state().categoryBudgets)
            if (entry.budgetAmount && *entry.budgetAmount > 0) request.categoryBudgets.insert(entry.categoryId, *entry.budgetAmount);
    // The store's names go in first, so the review's names below only fill gaps.
    for (const Category& category : categoryLookup()) request.categoryNames.insert(category.id, category.name);
    // A category the store no longer lists keeps the name the review gave it.
    for (const CategorySpending& top : review.topCategories)
        if (!request.categoryNames.contains(top.categoryId)) request.categoryNames.insert(top.categoryId, top.categoryName);
    request.scope = QStringLiteral("personal");
    request.otherLabel = other;

    const AiReportPayloadBuilder build = _container.read(aiReportPayloadBuilderProvider);
    const AiReportPayload payload = co_await build(request);
    // The screen may have been destroyed while the payload was built, and the next call is on a
    // member.
    if (!alive) co_return;
    co_await decideAiReport(request, payload, review.totalBudget, regenerate);
}

// Reads the loader's state as it is now, not as it was when the sheet opened. If another budget
// has been selected, or the index no longer has a period, it ends without a request.
QCoro::Task<void> BudgetReportScreen::requestCustomAiReport(QString budgetId, int index, QString other, bool regenerate) {
    const QPointer<BudgetReportScreen> alive(this);
    const BudgetReportState& state = _loader->state();
    if (state.selectedCustomBudgetId != budgetId) co_return;
    const std::optional<CustomPeriodView> period = state.customPeriodAt(index);
    if (!period) co_return;
    const std::optional<CustomPeriodView> previous =
        index >= 1 ? state.customPeriodAt(index - 1) : std::optional<CustomPeriodView>();
    AiReportRequest request;
    request.cycle = period->asCycle();
    if (previous) {
        request.previousCycle = previous->asCycle();
        // The earlier period brings its own filter, since its categories can differ from the
        // current period's.
        request.previousCategoryFilter = idSet(previous->categoryIds);
    }
    request.budgetAmount = period->effectiveAmount();
    // Names are added when the provider already exists and holds a value; otherwise the map stays
    // empty and the request goes on.
    if (_container.exists(categoriesProvider)) {
        const AsyncValue<QList<Category>>& categories = _container.read(categoriesProvider)->state();
        if (categories.hasValue())
            for (const Category& category : *categories) request.categoryNames.insert(category.id, category.name);
    }
    // The id keeps custom budgets apart from each other and from the cycle report's plain
    // "personal".
    request.scope = QStringLiteral("custom:") + budgetId;
    request.otherLabel = other;
    request.categoryFilter = idSet(period->categoryIds);

    const AiReportPayloadBuilder build = _container.read(aiReportPayloadBuilderProvider);
    const AiReportPayload payload = co_await build(request);
    if (!alive) co_return;
    // The budget test is on the period's own amount: a carry-over alone is no budget.
    co_await decideAiReport(request, payload, period->amount, regenerate);
}

// Ends in exactly one call on the coordinator. The order of the tests decides which reason wins
// when several apply: offline comes before a missing budget, and that before a lack of records. An
// offline request with a budget of 0 is therefore reported as offline.
QCoro::Task<void> BudgetReportScreen::decideAiReport(AiReportRequest request, AiReportPayload payload, qint64 budgetTested,
                                                     bool regenerate) {
    const std::shared_ptr<AiReportCoordinator> coordinator = aiReportCoordinator();
    // Connectivity is asked only once the payload is there.
    const bool online = _container.read(connectivityServiceProvider)->isOnline();
    const AiReportKey key = request.key();
    if (!online) {
        coordinator->markIneligible(AiReportIneligibleReason::offline, key);
    } else if (budgetTested <= 0) {
        coordinator->markIneligible(AiReportIneligibleReason::noBudget, key);
    } else if (payload.recordCount == 0) {
        coordinator->markIneligible(AiReportIneligibleReason::notEnoughData, key);
    } else if (regenerate) {
        // Awaited rather than fired off, so that an exception travels back up to
        // requestShowingFailure. The local shared pointer keeps the coordinator alive meanwhile,
        // even if the screen goes away.
        co_await coordinator->regenerate(key, payload);
    } else {
        co_await coordinator->request(key, payload);
    }
}

}  // namespace quillet
