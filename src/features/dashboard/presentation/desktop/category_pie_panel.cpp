/*
 * Shows the current cycle's spending by category on one of three stacked pages: a spinner, a
 * message or the chart with its total. reload() runs once at construction and again when the
 * expense data version or the review service changes; it starts askReview(), which waits for the
 * answer and picks the page. _generation ties an answer to its question, and _shownOnce keeps the
 * spinner from replacing a result that is already on screen. A currency change only rewrites the
 * chart and total from the figures held.
 */
#include "features/dashboard/presentation/desktop/category_pie_panel.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "core/shell/shell_providers.h"
#include "features/dashboard/presentation/current_cycle_provider.h"
#include "features/dashboard/presentation/desktop/category_share_chart.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Used as indexes into _pages, so the order here has to match the order of the addWidget() calls
// in the constructor.
enum PiePage { pieWaitingPage, pieMessagePage, pieChartPage };

}  // namespace

CategoryPiePanel::CategoryPiePanel(ProviderContainer& container, QWidget* parent)
    : DashboardCard(tr3(QStringLiteral("주기별 카테고리"), QStringLiteral("周期別カテゴリー"),
                        QStringLiteral("Categories this cycle")),
                    QStringLiteral("pie_chart"), QStringLiteral("desktop_category_pie_panel"), parent),
      _container(container),
      _formatter(container, this, [this] {
          _chart->setFormatter(_formatter.shared());
          writeTotal();
      }) {
    auto* host = new QWidget(this);
    _pages = new QStackedLayout(host);
    auto* waiting = new QWidget(host);
    waiting->setMinimumHeight(200);
    auto* waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->setAlignment(Qt::AlignCenter);
    waitingColumn->addWidget(new ProgressSpinner(32, waiting));
    _pages->addWidget(waiting);

    _message = mutedLabel(QString(), QStringLiteral("dashboard_category_pie_message"), host);
    _message->setAlignment(Qt::AlignCenter);
    _message->setMinimumHeight(120);
    _pages->addWidget(_message);

    auto* pieChartPage = new QWidget(host);
    auto* chartColumn = new QVBoxLayout(pieChartPage);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(12);
    _total = plainLabel(QString(), QStringLiteral("dashboard_category_total"), pieChartPage, 15, QFont::Bold);
    chartColumn->addWidget(_total);
    _chart = new CategoryShareChart(_formatter.shared(), pieChartPage);
    _chart->setObjectName(QStringLiteral("dashboard_category_chart"));
    chartColumn->addWidget(_chart);
    _pages->addWidget(pieChartPage);
    body()->addWidget(host);

    // Without a known cycle the subtitle is set to nullopt, which also replaces the range of an
    // earlier cycle.
    container.listen(currentCycleProvider, this, [this](const AsyncValue<std::optional<BudgetCycle>>& cycle) {
        std::optional<QString> range;
        if (cycle.hasValue() && cycle->has_value()) range = formatCycleRange(**cycle);
        setSubtitle(range);
    }, /*fireImmediately=*/true);
    container.listen(expenseDataVersionProvider, this, [this](const int&) { reload(); });
    container.listen(monthlyReviewServiceFutureProvider, this,
                     [this](const AsyncValue<std::shared_ptr<MonthlyReviewService>>&) { reload(); });
    // The two listeners above don't fire at once, so the first question is asked here, after the
    // pages exist.
    reload();
}

void CategoryPiePanel::reload() {
    const AsyncValue<std::shared_ptr<MonthlyReviewService>> service = _container.read(monthlyReviewServiceFutureProvider);
    // Counted up even when no question follows, so an answer still on its way is dropped if the
    // service has since failed or is loading again.
    const quint64 generation = ++_generation;
    if (service.hasValue() && *service) {
        fireAndForget(askReview(*service, generation), QStringLiteral("Dashboard"));
        return;
    }
    if (service.hasError()) {
        showMessage(tr3(QStringLiteral("로드 실패"), QStringLiteral("読み込みに失敗しました"),
                        QStringLiteral("Could not load")));
        return;
    }
    // After a first chart or message, waiting for the service leaves that page in place.
    if (!_shownOnce) _pages->setCurrentIndex(pieWaitingPage);
}

QCoro::Task<void> CategoryPiePanel::askReview(std::shared_ptr<MonthlyReviewService> service, quint64 generation) {
    if (!_shownOnce) _pages->setCurrentIndex(pieWaitingPage);
    // The panel can be destroyed while the coroutine is suspended. The pointer has to be tested
    // before any member is read, _generation included. For example, if question 1 is pending when
    // a data change raises _generation to 2, answer 1 no longer matches and is ignored.
    const QPointer<CategoryPiePanel> self(this);
    const Result<MonthlyReviewEntity> review = co_await service->getCurrentMonthReview();
    // Closed meanwhile, or a newer question is on its way.
    if (!self || generation != _generation) co_return;
    if (review.isFailure()) {
        showMessage(tr3(QStringLiteral("데이터 없음"), QStringLiteral("データなし"), QStringLiteral("No data")));
        co_return;
    }
    if (review.value().topCategories.isEmpty()) {
        showMessage(tr3(QStringLiteral("지출 데이터가 없습니다"), QStringLiteral("支出データがありません"),
                        QStringLiteral("No spending data")));
        co_return;
    }
    // The chart sums the categories here, and writeTotal() reads that sum, so the order matters.
    _chart->setCategories(review.value().topCategories);
    writeTotal();
    _pages->setCurrentIndex(pieChartPage);
    _shownOnce = true;
}

void CategoryPiePanel::writeTotal() {
    _total->setText(tr3(QStringLiteral("총 %1"), QStringLiteral("合計 %1"), QStringLiteral("Total %1"))
                        .arg(_formatter->format(_chart->total())));
}

void CategoryPiePanel::showMessage(const QString& text) {
    _message->setText(text);
    _pages->setCurrentIndex(pieMessagePage);
    // A message counts as a result too: the next reload keeps it on screen until the new answer is
    // in.
    _shownOnce = true;
}

}  // namespace quillet
