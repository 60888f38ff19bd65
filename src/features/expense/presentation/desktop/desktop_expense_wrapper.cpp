/*
 * Sets a filter panel and a result panel side by side around one shared ExpenseTabController and
 * exports the found expenses to an Excel workbook. The constructor makes only the controller; the
 * first show event builds the panels, connects the result panel's export request and then starts
 * the controller. The export is a coroutine that waits for the categories, builds the workbook,
 * asks for a path and saves. The controller's exporting flag is set for that whole run, so every
 * way out after setting it has to clear it while the widget still exists.
 */
#include "features/expense/presentation/desktop/desktop_expense_wrapper.h"

#include "features/expense/presentation/desktop/expense_tab_filter_panel.h"
#include "features/expense/presentation/desktop/expense_tab_result_panel.h"
#include "features/expense/presentation/expense_tab_controller.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "features/expense/data/expense_export_workbook.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "widgets/file_dialogs.h"
#include "widgets/snack_message.h"

#include <QPointer>

#include <QHBoxLayout>

namespace quillet {

DesktopExpenseWrapper::DesktopExpenseWrapper(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _controller(new ExpenseTabController(container, {}, {}, this)) {
    setObjectName(QStringLiteral("DesktopExpenseWrapper"));
}

DesktopExpenseWrapper::~DesktopExpenseWrapper() = default;

void DesktopExpenseWrapper::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // _filters doubles as the mark that build() has run, so hiding and showing the tab again keeps
    // its panels and results.
    if (!_filters) build();
}

void DesktopExpenseWrapper::build() {
    ProviderContainer& container = _container;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);
    _filters = new ExpenseTabFilterPanel(container, *_controller, this);
    layout->addWidget(_filters);
    _results = new ExpenseTabResultPanel(container, *_controller, this);
    layout->addWidget(_results, 1);
    connect(_results, &ExpenseTabResultPanel::exportRequested, this,
            [this] { fireAndForget(exportToExcel(), QStringLiteral("ExpenseTab")); });
    // Comes last, so that both panels hold the controller before its first search begins.
    _controller->start();
}

QCoro::Task<> DesktopExpenseWrapper::exportToExcel() {
    // A copy taken before the first wait: a search that finishes in the meantime does not change
    // what goes into the workbook.
    const QList<Expense> shown = _controller->expenseResults();
    const std::shared_ptr<LedgerSearchSource> source = _controller->source();
    if (shown.isEmpty() || _controller->isExporting() || !source) co_return;
    // The widget can be destroyed while the coroutine is suspended. The pointer turns null then,
    // and it is tested after the wait and after the dialog, before any member is touched.
    QPointer<DesktopExpenseWrapper> self(this);
    _controller->setExporting(true);
    // Uses this, so it may be called only once self has been tested. It clears the exporting flag
    // before it shows the message, which lets the user try again.
    auto fail = [this](const QString& error) {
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
    // Maps category ids to names for the workbook; should an id occur twice, the later name wins.
    QHash<QString, QString> names;
    for (const Category& category : categories.value()) names.insert(category.id, category.name);
    ExpenseExportOptions options;
    options.language = currentLanguage();
    options.withCents = _container.read(currencyConfigProvider)->code() == QStringLiteral("USD");
    const Result<QByteArray> workbook = buildExpenseExportWorkbook(shown, names, options);
    if (workbook.isFailure()) {
        fail(workbook.message());
        co_return;
    }

    const QString path = _container.read(fileDialogsProvider)
                             ->saveFile(this, tr3(QStringLiteral("엑셀 파일 저장"), QStringLiteral("Excelファイルを保存"),
                                                  QStringLiteral("Save Excel file")),
                                        expenseExportFileName(Clock::current().now()), {QStringLiteral("xlsx")});
    if (!self) co_return;
    // An empty path is taken as a cancelled dialog: the flag is cleared and no message appears.
    if (path.isEmpty()) {
        _controller->setExporting(false);
        co_return;
    }
    const Result<void> saved = saveExportFile(path, workbook.value());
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
