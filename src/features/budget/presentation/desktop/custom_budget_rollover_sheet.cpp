/*
 * Shows how much of a custom budget was carried over at the end of each period. The constructor
 * puts up a spinner page and starts the load; the load then adds one more page to the stack,
 * either a message or the list of rows, and switches to it. The load is a coroutine that can
 * outlast the sheet, so it looks at a guarded pointer after waiting and before it touches members
 * or widgets. The container is held by reference throughout and must outlive the load.
 */
#include "features/budget/presentation/desktop/custom_budget_rollover_sheet.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/budget/presentation/custom_budget_texts.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>


#include <ranges>

namespace quillet {

namespace {

const QString kCustomBudgetRolloverSheetTag = QStringLiteral("CustomBudgetRolloverSheet");

}  // namespace

CustomBudgetRolloverSheet::CustomBudgetRolloverSheet(ProviderContainer& container, QString budgetId, LedgerRef ledger,
                                                     QWidget* parent)
    : SheetFrame(QStringLiteral("custom_budget_rollover_sheet"), parent), _budgetId(std::move(budgetId)),
      _ledger(std::move(ledger)) {
    body()->addWidget(sheetTitle(tr3(QStringLiteral("이월 내역"), QStringLiteral("繰り越し履歴"), QStringLiteral("Carry-over history")),
                                 QStringLiteral("custom_budget_rollover_title"), this));
    // The first page added to a stacked layout becomes the current one, so the spinner shows
    // without a further call until the load selects another page.
    _pages = new QStackedLayout;
    auto* waiting = new QWidget(this);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->setContentsMargins(32, 32, 32, 32);
    auto* spinner = new ProgressSpinner(32, waiting);
    spinner->setObjectName(QStringLiteral("custom_budget_rollover_progress"));
    waitingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _pages->addWidget(waiting);
    body()->addLayout(_pages);

    // Listening keeps the ledger's report source alive while the sheet is open.
    container.listen(budgetReportSourceProvider(_ledger), this, [](const auto&) {});
    // Comes last because a QCoro task runs at once up to its first real suspension: if the history
    // were ready without waiting, the load would already add its page to _pages here.
    fireAndForget(loadHistory(container), kCustomBudgetRolloverSheetTag);
}

CustomBudgetRolloverSheet::~CustomBudgetRolloverSheet() = default;

// Ends on exactly one of three pages: error, empty or list. The early returns happen only when the
// sheet is gone.
QCoro::Task<void> CustomBudgetRolloverSheet::loadHistory(ProviderContainer& container) {
    QPointer<CustomBudgetRolloverSheet> self(this);
    // The copy lives in the coroutine frame, so the id stays valid during the read even if the
    // sheet and its member are destroyed meanwhile.
    const QString budgetId = _budgetId;
    Result<QList<CustomBudgetRolloverEntry>> history = Failure(QStringLiteral("No report source"));
    try {
        // Holding the shared pointer across the second wait keeps the source alive until its read
        // has ended.
        const std::shared_ptr<BudgetReportSource> source = co_await container.future(budgetReportSourceProvider(_ledger));
        if (!self) co_return;
        history = co_await source->getCustomRolloverHistory(budgetId);
    } catch (...) {
        // A source that cannot be built shows as a failed read, not as a wait without end.
        history = failureFromCurrent(QStringLiteral("Could not open the budget report source: "));
    }
    // Reached after a normal read and after a caught exception alike; in both cases the sheet may
    // have closed during the wait.
    if (!self) co_return;
    _settled = true;
    if (history.isFailure()) {
        // The reader sees only this general word; the failure's own text is not put on the page.
        showMessage(QStringLiteral("custom_budget_rollover_error"), tr3(QStringLiteral("오류"), QStringLiteral("エラー"), QStringLiteral("Error")),
                    AppColors::danger);
    } else if (history.value().isEmpty()) {
        showMessage(QStringLiteral("custom_budget_rollover_empty"),
                    tr3(QStringLiteral("아직 완료된 주기가 없어요"), QStringLiteral("まだ完了した期間がありません"),
                        QStringLiteral("No completed periods yet")),
                    AppColors::of(this).textSecondary);
    } else {
        const std::shared_ptr<const CurrencyFormatter> formatter = container.read(currencyFormatterProvider);
        const AppLanguage language = currentLanguage();
        auto* list = new QWidget(this);
        list->setObjectName(QStringLiteral("custom_budget_rollover_list"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // Counts rows in display order, so the newest period is row 0. A divider goes before each
        // row but the first: three periods give two dividers.
        int index = 0;
        // The source gives the oldest period first; the newest reads first here.
        for (const CustomBudgetRolloverEntry& entry : std::views::reverse(history.value())) {
            if (index > 0) {
                auto* divider = new QFrame(list);
                divider->setFrameShape(QFrame::HLine);
                divider->setFixedHeight(1);
                divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppColors::of(this).divider.name()));
                rows->addWidget(divider);
            }
            auto* row = new QWidget(list);
            row->setObjectName(QStringLiteral("custom_budget_rollover_row_%1").arg(index++));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 12, 0, 12);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(plainLabel(customBudgetRangeText(entry.periodStart.date(), entry.periodEnd.date(), language),
                                        QStringLiteral("rollover_range"), row, 14, QFont::DemiBold));
            texts->addWidget(mutedLabel(rolloverBudgetLine(entry, *formatter, language), QStringLiteral("rollover_budget"), row));
            rowLayout->addLayout(texts, 1);
            QLabel* carry = plainLabel(rolloverCarryOutText(entry, *formatter, language), QStringLiteral("rollover_carry_out"),
                                       row, 14, QFont::Bold);
            carry->setWordWrap(false);
            // A carry-over of 1 takes the primary colour, -1 the danger colour, and 0 falls
            // through to the muted one.
            const QColor colour = entry.carriedOut >= 1  ? AppColors::primary
                                  : entry.carriedOut < 0 ? AppColors::danger
                                                         : AppColors::of(this).textSecondary;
            carry->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
            rowLayout->addWidget(carry);
            rows->addWidget(row);
        }
        _pages->addWidget(list);
        // Adding a page to the stack does not show it; without this the spinner would stay in
        // front.
        _pages->setCurrentWidget(list);
    }
}

// Adds a new label page on each call and brings it to the front; the spinner page stays in the
// stack behind it.
void CustomBudgetRolloverSheet::showMessage(const QString& objectName, const QString& text, const QColor& colour) {
    QLabel* label = plainLabel(text, objectName, this, 14);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; padding: 24px;").arg(colour.name()));
    _pages->addWidget(label);
    _pages->setCurrentWidget(label);
}

// The viewing is logged before the sheet is built, so it counts even when the history then fails
// to load. The id and ledger come by value and are moved into the sheet.
QCoro::Task<void> CustomBudgetRolloverSheet::present(QWidget* parent, ProviderContainer& container, QString budgetId,
                                                     QString source, LedgerRef ledger) {
    AnalyticsService::instance().logCustomBudgetRolloverViewed(source);
    const QPointer<SheetFrame> sheet =
        new CustomBudgetRolloverSheet(container, std::move(budgetId), std::move(ledger), parent);
    co_await SheetFrame::openAndWait(sheet);
}

}  // namespace quillet
