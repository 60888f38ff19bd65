/*
 * Builds the expenses tab on its first show and keeps it in step with the controller, the ledger
 * scope and the selected month. Controller and scope changes both run render(), which works out
 * pages and visibility from the current state, not from what changed. The export is a coroutine
 * over the same controller: it makes the workbook in memory, asks for a path and then saves. The
 * controller's exporting flag is set before the first wait and cleared at each later exit where
 * the tab still exists.
 */
#include "features/expense_search/presentation/desktop/desktop_expense_wrapper.h"

#include "features/expense_search/presentation/desktop/expense_tab_filter_panel.h"
#include "features/expense_search/presentation/desktop/expense_tab_income_panel.h"
#include "features/expense_search/presentation/desktop/expense_tab_month_selector.h"
#include "features/expense_search/presentation/desktop/expense_tab_result_panel.h"
#include "features/expense_search/presentation/expense_tab_controller.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "features/dashboard/domain/selected_month_provider.h"
#include "features/expense_search/data/expense_export_workbook.h"
#include "features/expense/presentation/widgets/ledger_month_list_view.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "widgets/entry_type_segmented_style.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_message.h"

#include <QPointer>

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The values are page indexes in _content, so build() has to add the personal page first and the
// shared one second.
enum ContentPage { personalPage = 0, sharedPage };
// From this many rows the sheet is written row by row with little memory.
constexpr int kConstantMemoryRows = 10000;

}  // namespace

// Only the controller exists after construction. The panel accessors return null until the tab has
// been shown once.
DesktopExpenseWrapper::DesktopExpenseWrapper(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _controller(new ExpenseTabController(container, {}, {}, this)) {
    setObjectName(QStringLiteral("DesktopExpenseWrapper"));
}

DesktopExpenseWrapper::~DesktopExpenseWrapper() {
    // The worker can still be writing when the tab goes away. The flag is held by shared pointer,
    // so it outlives this widget and can still tell the worker to stop.
    if (_exportCancel) _exportCancel->store(true);
}

void DesktopExpenseWrapper::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // _filters doubles as the mark that build() has run, so later shows keep the existing panels
    // and do not start the search again.
    if (!_filters) build();
}

bool DesktopExpenseWrapper::showsSharedView() const {
    // Before the first show there is no _content, and the answer is false.
    return _content && _content->currentIndex() == sharedPage;
}

void DesktopExpenseWrapper::build() {
    ProviderContainer& container = _container;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);

    auto* header = new QHBoxLayout();
    header->setSpacing(0);
    _ledgerChooser = new ScopedLedgerDropdownChip(container, this);
    header->addWidget(_ledgerChooser);
    _segments = buildSegmentSwitch();
    header->addWidget(_segments);
    header->addStretch(1);
    _monthSelector = new ExpenseTabMonthSelector(container, this);
    header->addWidget(_monthSelector);
    layout->addLayout(header);

    _content = new QStackedWidget(this);
    auto* personal = new QWidget(_content);
    auto* personalRow = new QHBoxLayout(personal);
    personalRow->setContentsMargins(0, 0, 0, 0);
    personalRow->setSpacing(20);
    _filters = new ExpenseTabFilterPanel(container, *_controller, personal);
    // Not aligned to the top: the card scrolls its own content, and an
    // aligned widget would get its size hint instead of the row's height.
    personalRow->addWidget(_filters);
    _resultStack = new QStackedWidget(personal);
    _results = new ExpenseTabResultPanel(container, *_controller, _resultStack);
    _resultStack->addWidget(_results);
    _incomes = new ExpenseTabIncomePanel(container, *_controller, _resultStack);
    _resultStack->addWidget(_incomes);
    personalRow->addWidget(_resultStack, 1);
    _content->addWidget(personal);
    // The empty page holds index sharedPage until render() swaps in the gate.
    _content->addWidget(new QWidget(_content));  // the shared view, built when first shown
    layout->addWidget(_content, 1);

    connect(_results, &ExpenseTabResultPanel::exportRequested, this,
            [this] { fireAndForget(exportToExcel(), QStringLiteral("ExpenseTab")); });
    connect(_results, &ExpenseTabResultPanel::exportCancelRequested, this, [this] {
        if (_exportCancel) _exportCancel->store(true);
    });
    connect(_controller, &ExpenseTabController::changed, this, &DesktopExpenseWrapper::render);
    container.listen(effectiveLedgerScopeProvider, this, [this](LedgerScope) { render(); });
    // The gate's builder reads the month only when it creates the list, so a new month needs a
    // rebuild. Before the gate exists there is nothing to refresh, as its first build reads the
    // current month anyway.
    container.listen(selectedMonthProvider, this, [this](const QDateTime&) {
        if (_sharedGate) _sharedGate->rebuild();
    });
    // render() uses the widgets made above, so it comes after them. The search starts last, when
    // the changed signal is already connected and its first results cannot be missed.
    render();
    _controller->start();
}

QWidget* DesktopExpenseWrapper::buildSegmentSwitch() {
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("expense_tab_segments"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(16, 0, 0, 0);
    row->setSpacing(0);
    _segmentButtons = new QButtonGroup(holder);
    _segmentButtons->setExclusive(true);
    const QString style = entryTypeSegmentedStyle(palette()).styleSheet();
    // The ids tie the buttons to the controller: 0 is expense and 1 is income, both in the click
    // handler below and in render().
    auto segment = [&](const QString& name, const QString& text, int id) {
        auto* button = new QPushButton(text, holder);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(style);
        _segmentButtons->addButton(button, id);
        row->addWidget(button);
    };
    segment(QStringLiteral("expense_tab_segment_expense"), tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")), 0);
    segment(QStringLiteral("expense_tab_segment_income"), tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")), 1);
    // idClicked comes from clicks, not from setChecked(), so render() can move the selection
    // without calling back into the controller.
    connect(_segmentButtons, &QButtonGroup::idClicked, this, [this](int id) { _controller->setShowIncome(id == 1); });
    return holder;
}

void DesktopExpenseWrapper::render() {
    const bool shared = _container.read(effectiveLedgerScopeProvider) == LedgerScope::shared;
    _segments->setVisible(!shared && _controller->hasAnyIncome());
    if (QAbstractButton* chosen = _segmentButtons->button(_controller->showIncome() ? 1 : 0)) chosen->setChecked(true);
    _monthSelector->setVisible(shared);
    // The cast gives both branches one type, as the two panel classes do not convert to each
    // other.
    _resultStack->setCurrentWidget(_controller->showIncome() ? static_cast<QWidget*>(_incomes) : _results);
    // Built at most once; later switches between ledgers reuse the gate. Its builder runs after
    // this function has returned, so it captures the container and not a local copy, and the
    // container has to outlive the gate.
    if (shared && !_sharedGate) {
        ProviderContainer& container = _container;
        _sharedGate = new SharedLedgerGate(
            container, tr3(QStringLiteral("가계부 지출"), QStringLiteral("家計簿支出"), QStringLiteral("Ledger expenses")),
            [&container](const SharedLedgerAccessReady& ready, QWidget* parent) -> QWidget* {
                return new LedgerMonthListView(container, LedgerRef::shared(ready.selectedGroup.id), container.read(selectedMonthProvider),
                                               parent);
            },
            _content);
        // The placeholder is fetched before the insert, which moves it from index 1 to 2.
        // removeWidget() only takes it out of the stack, so it is deleted separately.
        QWidget* placeholder = _content->widget(sharedPage);
        _content->insertWidget(sharedPage, _sharedGate);
        _content->removeWidget(placeholder);
        placeholder->deleteLater();
    }
    _content->setCurrentIndex(shared ? sharedPage : personalPage);
}

QCoro::Task<> DesktopExpenseWrapper::exportToExcel() {
    const QList<ExpenseBrief> shown = _controller->expenseResults();
    const std::shared_ptr<LedgerSearchSource> source = _controller->source();
    // A partial list is the first rows only: the export waits for all of them.
    if (shown.isEmpty() || _controller->isExporting() || _controller->isPartial() || !source) co_return;
    // The tab may be destroyed during any wait. `self` is therefore tested after each one, before
    // a member is touched.
    QPointer<DesktopExpenseWrapper> self(this);
    // This local pointer keeps the flag readable after _exportCancel has been reset.
    const auto cancel = std::make_shared<std::atomic<bool>>(false);
    _exportCancel = cancel;
    _controller->setExporting(true);
    // Uses `this`, so call it only after `self` has been tested. It ends the exporting state
    // before showing the message, which lets the user try again.
    auto fail = [this](const QString& error) {
        _exportCancel.reset();
        _controller->setExporting(false);
        SnackMessage::of(window())->showMessage(
            tr3(QStringLiteral("내보내기 실패: "), QStringLiteral("エクスポート失敗: "), QStringLiteral("Export failed: ")) + error,
            4000, QColor(0xEF, 0x44, 0x44));
    };

    const Result<QList<Category>> categories = co_await source->getCategories();
    if (!self) co_return;
    if (categories.isFailure()) {
        fail(categories.message());
        co_return;
    }
    QHash<QString, QString> names;
    for (const Category& category : categories.value()) names.insert(category.id, category.name);
    ExpenseExportOptions options;
    options.language = currentLanguage();
    options.withCents = _container.read(currencyConfigProvider)->code() == QStringLiteral("USD");
    // 10000 rows already use the low-memory mode; 9999 do not.
    options.constantMemory = shown.size() >= kConstantMemoryRows;
    // Written on a worker thread with its progress and Cancel in the result
    // panel; nothing reaches the folder until the user has picked the file.
    // Named, not temporaries of the co_await (which this compiler may destroy twice).
    QPointer<ExpenseTabController> controller(_controller);
    // A report can arrive after the tab has closed or the export has ended. The two checks drop
    // it.
    std::function<void(int)> onProgress = [controller](int percent) {
        if (controller && controller->isExporting()) controller->setExportProgress(percent);
    };
    const Result<QByteArray> workbook =
        co_await buildExpenseExportWorkbookOnWorker(shown, names, options, std::move(onProgress), cancel);
    if (!self) co_return;
    // Writing is over, so from here on a click on Cancel finds no flag and has no effect.
    _exportCancel.reset();
    // Tested before the failure check, so that a stopped workbook is reported as cancelled and not
    // as an error.
    if (cancel->load()) {
        _controller->setExporting(false);
        SnackMessage::of(window())->showMessage(
            tr3(QStringLiteral("내보내기를 취소했습니다"), QStringLiteral("エクスポートをキャンセルしました"), QStringLiteral("Export cancelled")),
            3000);
        co_return;
    }
    if (workbook.isFailure()) {
        fail(workbook.message());
        co_return;
    }

    const QString path = _container.read(fileDialogsProvider)
                             ->saveFile(this, tr3(QStringLiteral("엑셀 파일 저장"), QStringLiteral("Excelファイルを保存"),
                                                  QStringLiteral("Save Excel file")),
                                        expenseExportFileName(Clock::current().now()), {QStringLiteral("xlsx")});
    // The tab can also go away while the dialog is open, so the test is needed here without a
    // co_await.
    if (!self) co_return;
    // An empty path means no file was chosen: the export ends without a message and the workbook
    // is dropped.
    if (path.isEmpty()) {
        _controller->setExporting(false);
        co_return;
    }
    // A named local stays in the coroutine's frame until the save has finished.
    const QByteArray bytes = workbook.value();
    const Result<void> saved = co_await saveExportFileOnWorker(path, bytes);
    if (!self) co_return;
    if (saved.isFailure()) {
        fail(saved.message());
        co_return;
    }
    AnalyticsService::instance().logExportData(QStringLiteral("xlsx"));
    _controller->setExporting(false);
    SnackMessage::of(window())->showMessage(
        QString::number(_controller->expenseResults().size()) +
            tr3(QStringLiteral("건의 지출 내역이 저장되었습니다."), QStringLiteral("件の支出データを保存しました。"),
                QStringLiteral(" expense records saved.")),
        4000, QColor(0x22, 0xC5, 0x5E));
}

}  // namespace quillet
