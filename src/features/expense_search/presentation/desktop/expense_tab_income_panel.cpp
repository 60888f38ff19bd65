/*
 * Shows the controller's income results as a list with a count and a total, and lets the user open
 * or delete a row. Each changed() signal runs render(), which hands the results to the model, the
 * date and formatter to the delegate, and picks one of three pages. Category names travel
 * separately: they are loaded asynchronously into a map that the delegate reads through a
 * callback. Clicks come from the view with their position, which decides between editing and
 * deleting. Deletion goes to the controller, and the list changes only when new results come back.
 */
#include "features/expense_search/presentation/desktop/expense_tab_income_panel.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "core/shell/shell_providers.h"
#include "features/expense_search/presentation/desktop/expense_tab_income_row_delegate.h"
#include "features/expense_search/presentation/desktop/expense_tab_panel_parts.h"
#include "features/expense_search/presentation/desktop/expense_tab_row_delegate.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/expense_search/presentation/expense_tab_income_rows_model.h"
#include "features/expense_search/presentation/expense_tab_texts.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillet {

namespace {

const auto kTag = QStringLiteral("ExpenseTab");
// The values are page indexes of _body and must match the order of the addWidget() calls in the
// constructor.
enum IncomePanelPage { incomeLoadingPage = 0, incomeEmptyPage, incomeRowsPage };

}  // namespace

// The captions above the income rows, on the same columns as the rows.
class ExpenseTabIncomeColumnHeader : public QWidget {
public:
    explicit ExpenseTabIncomeColumnHeader(QWidget* parent) : QWidget(parent) { setFixedHeight(36); }
    // The panel calls this together with the delegate's setCompact(); if only one of them changed,
    // captions and rows would use different columns.
    void setCompact(bool compact) {
        _compact = compact;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont font = p.font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(AppColors::of(this).textSecondary);
        // The captions come from the same column calculation as the rows, with the width of the
        // delete button passed in, so that the amount caption keeps clear of that space.
        const ExpenseTabColumns columns =
            ExpenseTabColumns::of(rect(), _compact, false, ExpenseTabIncomeRowDelegate::kDeleteWidth);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter;
        p.drawText(columns.date, flags, expense_tab_text::dateColumn.current());
        p.drawText(columns.main, flags, tr3(QStringLiteral("분류"), QStringLiteral("分類"), QStringLiteral("Type")));
        // Compact mode has no category and memo captions; date, type and amount remain.
        if (!_compact) {
            p.drawText(columns.category, flags, expense_tab_text::categoryColumn.current());
            p.drawText(columns.memo, flags, expense_tab_text::memoColumn.current());
        }
        p.drawText(columns.amount, Qt::AlignRight | Qt::AlignVCenter, expense_tab_text::amountColumn.current());
    }

private:
    bool _compact = false;
};

// Tells the panel where a row was clicked, so that the delete button and
// the rest of the row do different things.
class IncomeRowsView : public QListView {
public:
    std::function<void(const QModelIndex&, const QPoint&)> onClick;
    using QListView::QListView;

protected:
    // The base class runs first so that its own click and selection handling is done before
    // onClick opens a page or a dialog. The event position is in viewport coordinates, as
    // indexAt() and visualRect() expect. A release below the last row gives an invalid index and
    // is ignored, as are other mouse buttons.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QListView::mouseReleaseEvent(event);
        const QPoint at = event->position().toPoint();
        const QModelIndex index = indexAt(at);
        if (event->button() == Qt::LeftButton && index.isValid() && onClick) onClick(index, at);
    }
};

// The formatter's callback writes to the total label, the delegate and the rows, which are built
// further down. The first amounts are written by the render() at the end.
ExpenseTabIncomePanel::ExpenseTabIncomePanel(ProviderContainer& container, ExpenseTabController& controller, QWidget* parent)
    : QFrame(parent), _container(container), _controller(controller),
      _formatter(container, this, [this] { writeAmounts(); }) {
    setObjectName(QStringLiteral("expense_tab_income_panel"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout* headerRow = expense_tab_parts::addHeader(
        this, layout, QStringLiteral("payments"), tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")),
        QStringLiteral("expense_tab_income_title"));
    // The labels need the header widget as parent, and addHeader() returns only its layout.
    QWidget* header = headerRow->parentWidget();
    _count = new QLabel(header);
    _count->setObjectName(QStringLiteral("expense_tab_income_count"));
    _count->setStyleSheet(QStringLiteral("color:#00B4B4;background:rgba(0,180,180,26);border-radius:8px;padding:2px 8px;"
                                         "font-size:12px;font-weight:600;"));
    headerRow->addWidget(_count);
    _total = new QLabel(header);
    _total->setObjectName(QStringLiteral("expense_tab_income_total"));
    _total->setStyleSheet(QStringLiteral("color:#00B4B4;font-size:16px;font-weight:700;"));
    headerRow->addWidget(_total, 1);

    _columnHeader = new ExpenseTabIncomeColumnHeader(this);
    layout->addWidget(_columnHeader);

    _body = new QStackedWidget(this);
    _body->addWidget(expense_tab_parts::loadingPage(_body));
    auto* empty = new QLabel(tr3(QStringLiteral("수입 내역이 없어요"), QStringLiteral("収入記録がありません"),
                                 QStringLiteral("No income records")),
                             _body);
    empty->setObjectName(QStringLiteral("expense_tab_income_empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color:%1;font-size:14px;").arg(AppColors::of(this).textSecondary.name()));
    _body->addWidget(empty);

    auto* rows = new IncomeRowsView(_body);
    rows->onClick = [this](const QModelIndex& index, const QPoint& at) { onClicked(index, at); };
    _rows = rows;
    expense_tab_parts::setUpRowsView(_rows, QStringLiteral("expense_tab_income_rows"));
    // The view measures one row and uses that size for the rest, which keeps long lists quick. It
    // holds only while the delegate gives each row the same height.
    _rows->setUniformItemSizes(true);
    _model = new ExpenseTabIncomeRowsModel(this);
    _delegate = new ExpenseTabIncomeRowDelegate(this);
    // The names stay in the panel and are fetched on demand, so a late load needs a refresh of the
    // rows but no new income list.
    _delegate->setCategoryName([this](const Income& income) { return categoryName(income); });
    _rows->setModel(_model);
    _rows->setItemDelegate(_delegate);
    _body->addWidget(_rows);
    layout->addWidget(_body, 1);

    connect(&controller, &ExpenseTabController::changed, this, &ExpenseTabIncomePanel::render);
    // The names follow the income categories, which any save may change.
    container.listen(expenseDataVersionProvider, this, [this](int) { fireAndForget(loadCategoryNames(), kTag); });
    fireAndForget(loadCategoryNames(), kTag);
    render();
}

// Gives nothing until the first load has ended, so rows do not show "Other" for a moment and then
// change. After that, an income without a category, an id not in the map and a category with an
// empty name come out as "Other".
QString ExpenseTabIncomePanel::categoryName(const Income& income) const {
    if (!_namesLoaded) return {};
    const QString name = _categoryNames.value(income.categoryId.value_or(QString()));
    return name.isEmpty() ? tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other")) : name;
}

// Replaces the whole map on each load, so renamed and removed categories do not linger. Without a
// source it ends early and _namesLoaded stays false, which makes render() try again.
QCoro::Task<> ExpenseTabIncomePanel::loadCategoryNames() {
    const std::shared_ptr<LedgerSearchSource> source = _controller.source();
    if (!source) co_return;
    // The panel may be destroyed during the wait, so no member is touched until this pointer has
    // been checked. The local shared pointer keeps the source alive meanwhile.
    QPointer<ExpenseTabIncomePanel> self(this);
    const Result<QList<IncomeCategory>> loaded = co_await source->getIncomeCategories();
    if (!self) co_return;
    _categoryNames.clear();
    if (loaded.isSuccess())
        for (const IncomeCategory& category : loaded.value()) _categoryNames.insert(category.id, category.name);
    // Set after a failed load too: the rows then show "Other", and render() does not start a load
    // on each change. The next data version tries again.
    _namesLoaded = true;
    _model->refresh();
}

void ExpenseTabIncomePanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Only crossing the limit matters, so the many resize events of a drag cost nothing more. A
    // width equal to kCompactBelow still counts as wide.
    const bool compact = event->size().width() < ExpenseTabColumns::kCompactBelow;
    if (compact == _compact) return;
    _compact = compact;
    _delegate->setCompact(compact);
    _columnHeader->setCompact(compact);
    // A changed delegate does not make the view repaint, so the viewport is told to.
    _rows->viewport()->update();
}

// Also after a currency change: the rows on hand in the new currency.
void ExpenseTabIncomePanel::writeAmounts() {
    _total->setText(QStringLiteral("+") + _formatter->format(incomeTabTotal(_controller.incomeResults())));
    // The delegate holds a formatter of its own, so it must be handed the current one or the rows
    // would stay in the old currency while the total changes.
    _delegate->setFormatter(_formatter.shared());
    _rows->viewport()->update();
}

// Safe to repeat: it takes everything from the controller and the clock. Count and total are
// written even while loading, but are hidden then.
void ExpenseTabIncomePanel::render() {
    const QList<Income>& incomes = _controller.incomeResults();
    const bool loading = _controller.isLoading();
    _count->setVisible(!loading);
    _total->setVisible(!loading);
    _count->setText(expense_tab_text::rowCount(int(incomes.size())));
    writeAmounts();
    // Set on each render, so a panel left open past midnight gets the new date with the next
    // change.
    _delegate->setToday(Clock::current().now().date());
    // Covers a source that was not there yet when the panel was built.
    if (!_namesLoaded && _controller.source()) fireAndForget(loadCategoryNames(), kTag);
    _model->setIncomes(incomes);
    // Loading comes before empty: five old rows during a search show the loading page, no rows
    // afterwards the empty page, three rows the list.
    _body->setCurrentIndex(loading ? incomeLoadingPage : incomes.isEmpty() ? incomeEmptyPage : incomeRowsPage);
}

// The delete button is a rectangle worked out by the delegate from the row's place, not a widget,
// so the click is tested against it here.
void ExpenseTabIncomePanel::onClicked(const QModelIndex& index, const QPoint& position) {
    if (_delegate->deleteButtonRect(_rows->visualRect(index)).contains(position))
        fireAndForget(confirmDeleteRow(index.row()), kTag);
    else
        openRow(index.row());
}

// Does nothing when there is no source or navigator, when the row is out of range, or when the
// source has no edit route for this income.
void ExpenseTabIncomePanel::openRow(int row) {
    const std::shared_ptr<LedgerSearchSource> source = _controller.source();
    Navigator* navigator = Navigator::of(this);
    if (!source || !navigator || row < 0 || row >= _model->rowCount()) return;
    if (const std::optional<LedgerRoute> route = source->incomeEditRoute(_model->incomeAt(row)))
        navigator->push(route->path, route->extra);
}

QCoro::Task<> ExpenseTabIncomePanel::confirmDeleteRow(int row) {
    if (row < 0 || row >= _model->rowCount()) co_return;
    // The id is taken before the dialog opens. Results may change while it is open, and the row
    // number could then point to another income.
    const QString id = _model->incomeAt(row).id;
    QPointer<ExpenseTabIncomePanel> self(this);
    const std::optional<bool> answer = co_await DeleteConfirmDialog::show(
        this, tr3(QStringLiteral("수입 삭제"), QStringLiteral("収入削除"), QStringLiteral("Delete Income")),
        tr3(QStringLiteral("이 수입 기록을 삭제하시겠어요?"), QStringLiteral("この収入記録を削除しますか？"),
            QStringLiteral("Delete this income record?")),
        expense_tab_text::cancel.current(),
        tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")));
    // The panel is checked first because it may have gone with the dialog open. A dismissed dialog
    // gives no value, which differs from true just as a refusal does.
    if (!self || answer != true) co_return;
    _controller.deleteIncome(id);
}

}  // namespace quillet
