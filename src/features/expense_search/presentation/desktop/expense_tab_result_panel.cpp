/*
 * Shows the expenses found by a search and turns clicks on them into controller calls, routes or
 * signals. The controller holds the results, the selection and the export progress; its changed
 * signal runs render(), which refreshes count, total, row model, visible page and header buttons
 * from it. Deleting goes through a coroutine that waits for a confirmation dialog, so it may
 * resume after the panel is gone. Exporting is only requested by signal, and its percentage comes
 * back through the controller.
 */
#include "features/expense_search/presentation/desktop/expense_tab_result_panel.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "features/expense_search/presentation/desktop/expense_tab_panel_parts.h"
#include "features/expense_search/presentation/desktop/expense_tab_row_delegate.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/expense_search/presentation/expense_tab_rows_model.h"
#include "features/expense_search/presentation/expense_tab_texts.h"
#include "features/expense_image/presentation/widgets/expense_list_image_strips.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

const auto kExpenseTabResultPanelTag = QStringLiteral("ExpenseTab");
// The values are page indexes of _body, so the constructor has to add its pages in this order.
enum ResultPanelPage { resultLoadingPage = 0, resultEmptyPage, resultRowsPage };

// Plain text format keeps characters such as < literal instead of letting Qt detect markup.
QLabel* label(const QString& objectName, QWidget* parent, int pixelSize, QFont::Weight weight = QFont::Normal) {
    auto* text = new QLabel(parent);
    text->setObjectName(objectName);
    text->setTextFormat(Qt::PlainText);
    QFont font = text->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    text->setFont(font);
    return text;
}

QString deleteTitle() { return tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")); }
QString cancelText() { return expense_tab_text::cancel.current(); }

}  // namespace

// The captions above the rows, on the same columns as the rows.
class ExpenseTabColumnHeader : public QWidget {
public:
    // Results and selection are read from the controller at paint time, so whoever changes them
    // has to call update() on this widget.
    ExpenseTabColumnHeader(ExpenseTabController& controller, QWidget* parent) : QWidget(parent), _controller(controller) {
        setObjectName(QStringLiteral("expense_tab_column_header"));
        setFixedHeight(36);
    }
    void setCompact(bool compact) {
        _compact = compact;
        update();
    }
    // Only rows with an id count, as the others cannot be ticked by a click. Sizes are compared,
    // not ids: of 5 rows with 4 ids, 4 selected ids give true. The test for zero keeps the box
    // unticked when no row has an id.
    bool allSelected() const {
        int withId = 0;
        for (const ExpenseBrief& e : _controller.expenseResults()) withId += e.id ? 1 : 0;
        return withId > 0 && _controller.selectedIds().size() == withId;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const AppColors& colors = AppColors::of(this);
        const ExpenseTabColumns columns = ExpenseTabColumns::of(rect(), _compact, _controller.isSelectionMode());
        // An empty check column means there is no box to draw. Otherwise the box is filled only
        // when everything is selected, so a partial selection looks the same as none.
        if (!columns.check.isEmpty()) {
            // At the fixed height of 36, center().y() is 17, so the box covers y 9 to 24.
            const QRect box(columns.check.left() + 4, columns.check.center().y() - 8, 16, 16);
            p.setPen(allSelected() ? AppColors::primary : colors.borderStrong);
            p.setBrush(allSelected() ? AppColors::primary : Qt::transparent);
            p.drawRoundedRect(box, 3, 3);
        }
        QFont font = p.font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(colors.textSecondary);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter;
        p.drawText(columns.date, flags, expense_tab_text::dateColumn.current());
        p.drawText(columns.main, flags, expense_tab_text::storeColumn.current());
        if (!_compact) {
            p.drawText(columns.category, flags, expense_tab_text::categoryColumn.current());
            p.drawText(columns.memo, flags, expense_tab_text::memoColumn.current());
        }
        p.drawText(columns.amount, Qt::AlignRight | Qt::AlignVCenter, expense_tab_text::amountColumn.current());
    }
    // The whole check column reacts, not just the 16 pixel box. When the column is empty no point
    // lies in it, and the press does nothing.
    void mousePressEvent(QMouseEvent* event) override {
        const ExpenseTabColumns columns = ExpenseTabColumns::of(rect(), _compact, _controller.isSelectionMode());
        if (columns.check.contains(event->position().toPoint())) _controller.toggleAll();
    }

private:
    ExpenseTabController& _controller;
    bool _compact = false;
};

// Builds the header, the captions and the three body pages, then connects them to the controller.
// The currency callback handed to _formatter uses _total, _delegate and _rows, which are created
// further down.
ExpenseTabResultPanel::ExpenseTabResultPanel(ProviderContainer& container, ExpenseTabController& controller, QWidget* parent)
    : QFrame(parent), _container(container), _controller(controller),
      _formatter(container, this, [this] { writeAmounts(); }) {
    setObjectName(QStringLiteral("expense_tab_result_panel"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout* headerRow = expense_tab_parts::addHeader(
        this, layout, QStringLiteral("receipt_long"), tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")),
        QStringLiteral("expense_tab_title"));
    // The labels below need the header widget as parent, but addHeader() returns only its layout.
    QWidget* header = headerRow->parentWidget();
    _count = label(QStringLiteral("expense_tab_count"), header, 12, QFont::DemiBold);
    _count->setStyleSheet(QStringLiteral("color:#00B4B4;background:rgba(0,180,180,26);border-radius:8px;padding:2px 8px;"));
    headerRow->addWidget(_count);
    _total = label(QStringLiteral("expense_tab_total"), header, 16, QFont::Bold);
    _total->setMinimumWidth(40);
    // The stretch gives the total all spare width, which pushes the actions to the right edge.
    headerRow->addWidget(_total, 1);
    _actions = new QWidget(header);
    // The layout installs itself on _actions; renderHeaderActions() fetches it again through
    // layout().
    new QHBoxLayout(_actions);
    _actions->layout()->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(_actions);

    _columnHeader = new ExpenseTabColumnHeader(controller, this);
    layout->addWidget(_columnHeader);

    _body = new QStackedWidget(this);
    _body->addWidget(expense_tab_parts::loadingPage(_body));
    auto* empty = new QWidget(_body);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    auto* emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(IconFont::icon(QStringLiteral("search_off"), AppColors::of(this).textHint, 48).pixmap(48, 48));
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignCenter);
    auto* emptyText = label(QStringLiteral("expense_tab_empty"), empty, 14);
    emptyText->setText(expense_tab_text::noResults.current());
    emptyLayout->addWidget(emptyText, 0, Qt::AlignCenter);
    emptyLayout->addStretch();
    _body->addWidget(empty);

    _rows = new QListView(_body);
    expense_tab_parts::setUpRowsView(_rows, QStringLiteral("expense_tab_rows"));
    _rows->setUniformItemSizes(false);  // rows with pictures carry their strip
    _rows->setContextMenuPolicy(Qt::CustomContextMenu);
    _model = new ExpenseTabRowsModel(this);
    _delegate = new ExpenseTabRowDelegate(this);
    _rows->setModel(_model);
    _rows->setItemDelegate(_delegate);
    // The receipt and photo memos under each row; a tile opens the viewer.
    auto* strips = new ExpenseListImageStrips(container, std::nullopt, this);
    _delegate->setImageStrips(strips);
    strips->attach(
        _rows,
        [this](const QModelIndex& index) -> const Expense* {
            // The address is that of the record expenseAt() returns by reference, so nothing is
            // copied. The range check comes first because an index may be older than the rows now
            // in the model.
            return index.isValid() && index.row() < _model->rowCount() ? &_model->expenseAt(index.row()) : nullptr;
        },
        [this](const QModelIndex&, const QRect& rowRect) { return _delegate->imageStripArea(rowRect); }, 0);
    // Strips change the height of rows. The view answers this delegate signal by laying out its
    // items again; the change is not tied to one row, so the index is left invalid.
    connect(strips, &ExpenseListImageStrips::stripsChanged, this, [this] { emit _delegate->sizeHintChanged(QModelIndex()); });
    _body->addWidget(_rows);
    layout->addWidget(_body, 1);

    connect(_rows, &QListView::clicked, this, [this](const QModelIndex& index) { activateRow(index.row()); });
    connect(_rows, &QWidget::customContextMenuRequested, this, &ExpenseTabResultPanel::showContextMenu);
    connect(&controller, &ExpenseTabController::changed, this, &ExpenseTabResultPanel::render);
    // Progress rewrites only the label's text instead of rebuilding the header at each step. The
    // label is looked up by name because renderHeaderActions() replaces it, and it is absent when
    // no export is shown.
    connect(&controller, &ExpenseTabController::exportProgressChanged, this, [this](int percent) {
        if (auto* progress = _actions->findChild<QLabel*>(QStringLiteral("expense_tab_export_progress")))
            progress->setText(expense_tab_text::exportingPercent.current().arg(percent));
    });

    // A state without a value clears the delegate's resolver, so it does not go on using an
    // earlier one. The model is not involved, so the repaint has to be requested here.
    auto applyResolver = [this](const AsyncValue<PaymentMethodResolver>& value) {
        _delegate->setPaymentMethods(value.hasValue() ? std::optional<PaymentMethodResolver>(*value) : std::nullopt);
        _rows->viewport()->update();
    };
    container.listen(personalPaymentMethodResolverProvider, this, applyResolver, /*fireImmediately=*/true);
    render();
}

// Work is done only when the width crosses the limit; a width equal to kCompactBelow still counts
// as wide. Delegate and column header have to switch together, or the captions would no longer
// stand over their columns. _compact is set before renderHeaderActions(), which reads it to choose
// between icon and text buttons.
void ExpenseTabResultPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const bool compact = event->size().width() < ExpenseTabColumns::kCompactBelow;
    if (compact == _compact) return;
    _compact = compact;
    _delegate->setCompact(compact);
    _columnHeader->setCompact(compact);
    _rows->viewport()->update();
    renderHeaderActions();
}

// Also after a currency change: the rows on hand in the new currency.
void ExpenseTabResultPanel::writeAmounts() {
    // No total until it covers every row found.
    _total->setText(_controller.isPartial() ? QString() : _formatter->format(expenseTabTotal(_controller.expenseResults())));
    // Rows and total take the same formatter here, so both change currency together. No model data
    // changes, hence the explicit repaint.
    _delegate->setFormatter(_formatter.shared());
    _rows->viewport()->update();
}

// Tells three states apart: loading shows the spinner and hides count and total, partial shows the
// rows so far with a counting text and no total, and complete shows everything. It can run at any
// time, since it takes all it shows from the controller and keeps only what the last pass
// rendered.
void ExpenseTabResultPanel::render() {
    const QList<ExpenseBrief>& expenses = _controller.expenseResults();
    const bool partial = _controller.isPartial();
    // A partial result already has something to show, so it does not count as loading even while
    // the controller is still reading.
    const bool loading = _controller.isLoading() && !partial;
    _count->setVisible(!loading);
    _total->setVisible(!loading);
    _count->setText(partial ? expense_tab_text::counting.current() : expense_tab_text::rowCount(int(expenses.size())));
    writeAmounts();
    _delegate->setToday(Clock::current().now().date());
    // Rows are continued only if the last pass was partial, this one is complete and both belong
    // to the same search. Partial in generation 7 and then complete in generation 7 continues;
    // complete in generation 8 replaces the rows. A second partial pass also replaces them.
    if (_renderedPartial && !partial && _renderedGeneration == _controller.searchGeneration())
        _model->continueExpenses(expenses, _controller.recordReader());  // the rest of the first rows shown
    else
        _model->setExpenses(expenses, _controller.recordReader());
    // Recorded after the comparison above, which needs the values of the previous pass.
    _renderedGeneration = _controller.searchGeneration();
    _renderedPartial = partial;
    _model->setSelection(_controller.isSelectionMode(), _controller.selectedIds());
    // Loading is tested before emptiness, so a search still running does not show the text for no
    // results.
    _body->setCurrentIndex(loading ? resultLoadingPage : expenses.isEmpty() ? resultEmptyPage : resultRowsPage);
    _columnHeader->update();
    renderHeaderActions();
}

// Empties the action area and builds it again for the current state: cancel and delete in
// selection mode, select with progress and cancel during an export, otherwise select and export.
// Both render() and a change of compact mode lead here.
void ExpenseTabResultPanel::renderHeaderActions() {
    QLayout* row = _actions->layout();
    // takeAt() hands over the layout item, and deleting it does not delete the widget it holds, so
    // the two are released separately.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // It may be the button whose click led here: it leaves now, goes later.
            widget->hide();
            // Once detached, an old progress label can no longer be found by name under _actions,
            // even though its deletion is still pending.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const bool hasRows = !_controller.expenseResults().isEmpty();
    // An invalid colour as fill asks for a plain button. The builder captures by reference and is
    // used only during this call, while onClick is copied into the connection.
    auto addButton = [&](const QString& name, const QString& iconName, const QString& text, bool enabled,
                         const QColor& fill, auto onClick) {
        QAbstractButton* button;
        const QColor glyph = fill.isValid() ? QColor(Qt::white) : AppColors::of(this).textPrimary;
        if (_compact) {
            auto* tool = new QToolButton(_actions);
            tool->setToolTip(text);
            // A tool button gets no coloured background here, so the fill colour goes to the
            // glyph; a wide button has a white glyph on the fill instead.
            tool->setIcon(IconFont::icon(iconName, fill.isValid() ? fill : glyph, 20));
            button = tool;
        } else {
            auto* push = new QPushButton(IconFont::icon(iconName, glyph, 18), text, _actions);
            if (fill.isValid())
                push->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:6px;padding:6px 12px;}"
                                                   "QPushButton:disabled{background:%2;}")
                                        .arg(fill.name(), fill.lighter(150).name()));
            button = push;
        }
        button->setObjectName(name);
        button->setEnabled(enabled);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QAbstractButton::clicked, this, onClick);
        row->addWidget(button);
    };
    if (_controller.isSelectionMode()) {
        addButton(QStringLiteral("expense_tab_cancel_selection"), QStringLiteral("close"), cancelText(), true,
                  QColor(), [this] { _controller.toggleSelectionMode(); });
        // With nothing ticked only cancel is offered. Each change of the selection has to come
        // back through render() to update the number on this button.
        if (!_controller.selectedIds().isEmpty()) {
            addButton(QStringLiteral("expense_tab_delete_selected"), QStringLiteral("delete"),
                      expense_tab_text::deleteCount(int(_controller.selectedIds().size())), true, AppColors::danger,
                      [this] { fireAndForget(confirmDeleteSelected(), kExpenseTabResultPanelTag); });
        }
        return;
    }
    addButton(QStringLiteral("expense_tab_select"), QStringLiteral("checklist"), expense_tab_text::selectMode.current(), hasRows, QColor(),
              [this] { _controller.toggleSelectionMode(); });
    if (_controller.isExporting()) {
        auto* busy = new QWidget(_actions);
        busy->setObjectName(QStringLiteral("expense_tab_exporting"));
        auto* busyRow = new QHBoxLayout(busy);
        busyRow->setContentsMargins(8, 0, 0, 0);
        auto* spinner = new ProgressSpinner(16, busy);
        spinner->setColour(AppColors::primary);
        busyRow->addWidget(spinner);
        // Starts from the controller's current percentage, because the header may be rebuilt in
        // the middle of an export and the next progress signal may be some time away.
        auto* progress = new QLabel(expense_tab_text::exportingPercent.current().arg(_controller.exportProgress()), busy);
        progress->setObjectName(QStringLiteral("expense_tab_export_progress"));
        // In compact mode the label is hidden but still exists, so the progress handler keeps
        // finding it.
        progress->setVisible(!_compact);
        busyRow->addWidget(progress);
        row->addWidget(busy);
        // Only emits the request; the progress display stays until a rebuild finds isExporting()
        // false.
        addButton(QStringLiteral("expense_tab_export_cancel"), QStringLiteral("close"), cancelText(), true, QColor(),
                  [this] { emit exportCancelRequested(); });
        return;
    }
    // The export writes every row found: not before they are all read.
    addButton(QStringLiteral("expense_tab_export"), QStringLiteral("download"), expense_tab_text::saveAsExcel.current(),
              hasRows && !_controller.isPartial(),
              AppColors::primary, [this] { emit exportRequested(); });
}

// A click selects or opens depending on the mode. A row without an id does neither, as both the
// selection and this way of opening need a stored expense.
void ExpenseTabResultPanel::activateRow(int row) {
    if (row < 0 || row >= _model->rowCount()) return;
    const Expense& expense = _model->expenseAt(row);
    if (!expense.id) return;
    if (_controller.isSelectionMode()) _controller.toggleSelected(*expense.id);
    else openRow(row);
}

// Checks the row again because the context menu calls it with a row number captured earlier, and
// the list may have become shorter since. Without a source, a navigator or a route for the
// expense, nothing happens.
void ExpenseTabResultPanel::openRow(int row) {
    const std::shared_ptr<LedgerSearchSource> source = _controller.source();
    Navigator* navigator = Navigator::of(this);
    if (!source || !navigator || row < 0 || row >= _model->rowCount()) return;
    if (const std::optional<LedgerRoute> route = source->expenseDetailRoute(_model->expenseAt(row)))
        navigator->push(route->path, route->extra);
}

// For a scroll area the position is relative to the viewport, so indexAt() takes it as it is and
// the viewport maps it to the screen.
void ExpenseTabResultPanel::showContextMenu(const QPoint& position) {
    const QModelIndex index = _rows->indexAt(position);
    if (!index.isValid() || !_model->expenseAt(index.row()).id) return;
    const int row = index.row();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("expense_tab_row_menu"));
    // popup() returns at once, so the menu has to outlive this function and delete itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(IconFont::icon(QStringLiteral("edit"), AppColors::of(this).textPrimary, 18),
                    tr3(QStringLiteral("수정"), QStringLiteral("編集"), QStringLiteral("Edit")), this, [this, row] { openRow(row); });
    menu->addAction(IconFont::icon(QStringLiteral("delete"), AppColors::danger, 18), deleteTitle(), this,
                    [this, row] { fireAndForget(confirmDeleteRow(row), kExpenseTabResultPanelTag); });
    menu->popup(_rows->viewport()->mapToGlobal(position));
}

// The row is resolved to its id before the dialog opens. Results may change while it is open, and
// the same row number could then stand for another expense.
QCoro::Task<> ExpenseTabResultPanel::confirmDeleteRow(int row) {
    if (row < 0 || row >= _model->rowCount() || !_model->expenseAt(row).id) co_return;
    const qint64 id = *_model->expenseAt(row).id;
    // The panel may be destroyed during the wait; the pointer then turns null and must be tested
    // before any member is used.
    QPointer<ExpenseTabResultPanel> self(this);
    const QString message =
        tr3(QStringLiteral("이 지출을 삭제하시겠습니까?\n삭제된 내역은 복구할 수 없습니다."),
            QStringLiteral("この支出を削除しますか？\n削除した履歴は元に戻せません。"),
            QStringLiteral("Delete this expense?\nDeleted records cannot be recovered."));
    const std::optional<bool> answer = co_await DeleteConfirmDialog::show(this, deleteTitle(), message, cancelText(), deleteTitle());
    // An answer without a value also differs from true, so only an explicit yes deletes.
    if (!self || answer != true) co_return;
    _controller.deleteExpense(id);
}

// The count is taken before the wait and serves only the dialog's texts; the ids to delete stay
// with the controller. An empty selection ends here without a question.
QCoro::Task<> ExpenseTabResultPanel::confirmDeleteSelected() {
    const int n = int(_controller.selectedIds().size());
    if (n == 0) co_return;
    QPointer<ExpenseTabResultPanel> self(this);
    const std::optional<bool> answer = co_await DeleteConfirmDialog::show(
        this, deleteTitle(), expense_tab_text::deleteSelectedQuestion(n), cancelText(), expense_tab_text::deleteCount(n));
    if (!self || answer != true) co_return;
    const ExpenseTabController::BulkDeleteOutcome outcome = _controller.deleteSelectedExpenses();
    // Full success shows no message from here. With 4 deleted and 1 failed, the text receives both
    // numbers.
    if (outcome.failed > 0) {
        SnackMessage::of(window())->showMessage(
            expense_tab_text::deletedAndFailed(outcome.deleted, outcome.failed), 4000, AppColors::danger);
    }
}

}  // namespace quillet
