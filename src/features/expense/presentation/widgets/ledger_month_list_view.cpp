/*
 * Shows one ledger month as a scrolled column of rows and keeps it in step with the month's
 * provider. render chooses between spinner, error, empty page and day groups, and leaves the rows
 * alone when their data version is already shown. Edits, adds, deletes and F5 lead to
 * refreshLedgerMonth, whose new data comes back through the listener, so these actions do not
 * touch the rows themselves. Income category names load separately and are written into rows that
 * already stand. The view's coroutines hold a QPointer to it and check that after their waits.
 */
#include "features/expense/presentation/widgets/ledger_month_list_view.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense_search/domain/expense_search_labels.h"
#include "features/expense/domain/ledger_month_groups.h"
#include "features/expense/presentation/shared_entry_texts.h"
#include "features/expense/presentation/widgets/expense_entry_dialogs.h"
#include "features/expense/presentation/widgets/expense_list_data_version.h"
#include "features/expense/presentation/widgets/ledger_month_actions.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/presentation/widgets/income_list_item.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "features/shared_ledger/presentation/widgets/ledger_expense_list_item.h"
#include "features/shared_ledger/presentation/widgets/ledger_month_summary_bar.h"
#include "features/sync/presentation/sync_view_model.h"
#include "l10n/app_language.h"
#include "services/analytics/analytics_service.h"
#include "shared/widgets/swipeable_delete_item.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QColor kIncomeGreen(0x22, 0xC5, 0x5E);

QLabel* plain(const QString& text, QWidget* parent, int pixelSize, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// "3월 5일 수", "3月5日 水", "3/5 Wed".
QString dayHeader(const QDate& day) {
    const QString w = search::weekdayName(day);
    return tr3(QStringLiteral("%1월 %2일 %3").arg(day.month()).arg(day.day()).arg(w),
               QStringLiteral("%1月%2日 %3").arg(day.month()).arg(day.day()).arg(w),
               QStringLiteral("%1/%2 %3").arg(day.month()).arg(day.day()).arg(w));
}

}  // namespace

// The default is an empty factory, which tests false in incomeRow, so shared incomes get the plain
// row there unless this provider is given another value.
const ValueProvider<SharedIncomeRowFactory> sharedIncomeRowFactoryProvider{[](Ref&) { return SharedIncomeRowFactory{}; },
                                                                           QStringLiteral("sharedIncomeRowFactoryProvider")};

LedgerMonthListView::LedgerMonthListView(ProviderContainer& container, LedgerRef ledger, QDateTime month, QWidget* parent)
    : QWidget(parent), _container(container), _key(std::move(ledger), month) {
    setObjectName(QStringLiteral("ledgerMonthListView"));
    // Lets the view take keyboard focus itself, so that F5 reaches keyPressEvent even when no row
    // has the focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    // The rows get a widget of their own: it scrolls, carries the data version for the views
    // inside it, and is where loadIncomeCategoryNames looks for income rows.
    _rows = new QWidget(_scroll);
    _rows->setObjectName(QStringLiteral("ledgerMonthRows"));
    _layout = new QVBoxLayout(_rows);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _scroll->setWidget(_rows);
    outer->addWidget(_scroll);

    const auto& provider = ledgerMonthDataProvider(_key);
    // Subscribes first and then draws the present state by hand, so the view has content without
    // waiting for a change. The lambda's month is the loaded data and hides the constructor's
    // date, which by now lives in _key.
    _container.listen(provider, this, [this](const AsyncValue<LedgerMonthData>& month) { render(month); });
    render(_container.read(provider));
    // Not waited for: the month may be drawn before the names are known, and the task fills them
    // in afterwards.
    fireAndForget(loadIncomeCategoryNames(), QStringLiteral("LedgerMonth"));
}

QCoro::Task<> LedgerMonthListView::loadIncomeCategoryNames() {
    QPointer<LedgerMonthListView> self(this);
    // Always the personal ledger's categories, whichever ledger is shown, because incomeRow asks
    // for a name just for personal entries.
    const auto store = _container.read(incomeCategoryStoreProvider(LedgerRef::personal()));
    const Result<QList<IncomeCategory>> categories = co_await store->getAll();
    if (!self) co_return;
    // A failed read leaves every income without a known category.
    if (categories.isSuccess())
        for (const IncomeCategory& category : categories.value()) _incomeCategoryNames.insert(category.id, category.name);
    // Must be set before the loop below, since incomeCategoryName answers nullopt as long as it is
    // false. It is set after a failed read too, which ends the waiting state of the rows.
    _incomeCategoriesLoaded = true;
    // In place: rebuilding the rows would take away one whose swipe
    // question may be open.
    for (IncomeListItem* row : _rows->findChildren<IncomeListItem*>()) row->setCategoryName(incomeCategoryName(row->income()));
}

// Has three kinds of answer: nullopt while the names are still loading, an empty string for an
// income with no category or an id not in the map, and otherwise the name.
std::optional<QString> LedgerMonthListView::incomeCategoryName(const Income& income) const {
    if (!_incomeCategoriesLoaded) return std::nullopt;
    return income.categoryId ? _incomeCategoryNames.value(*income.categoryId) : QString();
}

void LedgerMonthListView::clearRows() {
    // Empties the layout from the front. Spacings and stretches are layout items without a widget,
    // so they are just deleted.
    while (QLayoutItem* item = _layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The widget lives on until the event loop deletes it. Without its name a lookup by
            // object name cannot return it in place of its successor, and hidden it does not show
            // between the new rows.
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();  // may be the row whose action led here
        }
        // takeAt hands the item over to the caller, and a layout item does not own its widget, so
        // the two are disposed of separately.
        delete item;
    }
}

void LedgerMonthListView::render(const AsyncValue<LedgerMonthData>& month) {
    // A state that is loading again after an error may still carry that error; it goes on to the
    // branches below and shows the kept rows or the spinner.
    if (!month.isLoading && month.hasError()) {
        // The rows are about to go, so the number shown is forgotten. Otherwise a later success
        // with the same version would count as already drawn and the error would stay on screen.
        _shownVersion = -1;
        showError();
    } else if (month.hasValue()) {
        // While the month reloads its previous rows stay until it arrives.
        if (month->dataVersion != _shownVersion) showMonth(*month);
    } else {
        showLoading();
    }
    // Sent for each state that arrives, also when the version matched and no row was rebuilt.
    emit rendered();
}

void LedgerMonthListView::showLoading() {
    clearRows();
    // Taken from the height at this moment and not adjusted on a resize. A view 600 high puts the
    // spinner 180 pixels down.
    _layout->addSpacing(int(height() * 0.3));
    auto* spinner = new ProgressSpinner(32, _rows);
    spinner->setObjectName(QStringLiteral("monthLoading"));
    _layout->addWidget(spinner, 0, Qt::AlignHCenter);
    _layout->addStretch(1);
}

// Replaces whatever was shown, including the rows of an earlier successful load; render has
// already reset the shown version.
void LedgerMonthListView::showError() {
    clearRows();
    _layout->addSpacing(int(height() * 0.18));
    auto* icon = new QLabel(_rows);
    icon->setPixmap(IconFont::icon(QStringLiteral("error_outline"), AppColors::danger, 48).pixmap(48, 48));
    _layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* text = plain(_key.ledger().isShared()
                             ? tr3(QStringLiteral("가계부 지출을 불러오지 못했어요."), QStringLiteral("家計簿支出を読み込めませんでした。"),
                                   QStringLiteral("Could not load ledger expenses."))
                             : tr3(QStringLiteral("데이터를 불러올 수 없습니다"), QStringLiteral("データを読み込めませんでした"),
                                   QStringLiteral("Failed to load data")),
                         _rows, 14);
    text->setObjectName(QStringLiteral("monthError"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::danger)));
    _layout->addWidget(text, 0, Qt::AlignHCenter);
    _layout->addStretch(1);
}

// The filled form goes into the summary bar, the unfilled one below the text of an empty month.
// Both have the same object name, which stays unambiguous because showEmpty and showMonth each
// clear the rows first and clearRows strips the old names.
QWidget* LedgerMonthListView::addButton(bool filled) {
    const bool shared = _key.ledger().isShared();
    auto* button = new QPushButton(
        IconFont::icon(QStringLiteral("add"), filled ? Qt::white : AppColors::primary, 18),
        shared ? tr3(QStringLiteral("가계부 지출 추가"), QStringLiteral("家計簿支出を追加"), QStringLiteral("Add ledger expense"))
               : tr3(QStringLiteral("지출 추가"), QStringLiteral("支出を追加"), QStringLiteral("Add expense")),
        _rows);
    button->setObjectName(QStringLiteral("monthAddButton"));
    button->setCursor(Qt::PointingHandCursor);
    if (filled)
        button->setStyleSheet(QStringLiteral("QPushButton { background: #00B4B4; color: white; border: none; border-radius: 8px; padding: 8px 14px; font-weight: 600; }"));
    connect(button, &QPushButton::clicked, this, [this] {
        // Passes this view, not the button: the refresh after a save may replace the button, while
        // the task needs a widget it can still check and show a message on.
        fireAndForget(openLedgerExpenseAdd(this, _container, _key.ledger(), _key.month()), QStringLiteral("LedgerMonth"));
    });
    return button;
}

void LedgerMonthListView::showEmpty() {
    clearRows();
    _layout->addSpacing(int(height() * 0.16));
    auto* icon = new QLabel(_rows);
    icon->setPixmap(IconFont::icon(QStringLiteral("receipt_long"), AppColors::of(this).textHint, 64).pixmap(64, 64));
    _layout->addWidget(icon, 0, Qt::AlignHCenter);
    const QString month = QString::number(_key.month().date().month());
    QLabel* title = plain(_key.ledger().isShared()
                              ? tr3(QStringLiteral("가계부 지출이 없어요"), QStringLiteral("家計簿支出がありません"), QStringLiteral("No ledger expenses yet"))
                              : tr3(month + QStringLiteral("월 지출 내역이 없어요"), month + QStringLiteral("月の支出がありません"),
                                    QStringLiteral("No expenses in month ") + month),
                          _rows, 16, QFont::DemiBold);
    title->setObjectName(QStringLiteral("monthEmptyTitle"));
    _layout->addWidget(title, 0, Qt::AlignHCenter);
    if (_key.ledger().isShared()) {
        _layout->addWidget(plain(tr3(QStringLiteral("가계부 지출을 등록하면 이곳에 함께 표시됩니다."),
                                     QStringLiteral("家計簿支出を追加すると、ここに表示されます。"),
                                     QStringLiteral("Ledger expenses will appear here after you add them.")),
                                 _rows, 13),
                           0, Qt::AlignHCenter);
    }
    _layout->addSpacing(12);
    // An empty month has no summary bar, so the page needs an add button of its own.
    _layout->addWidget(addButton(false), 0, Qt::AlignHCenter);
    _layout->addStretch(1);
}

void LedgerMonthListView::showMonth(const LedgerMonthData& data) {
    // Incomes alone are enough for the normal list: such a month gets the summary bar with a count
    // of 0 and its income rows.
    if (data.items.isEmpty() && data.incomes.isEmpty()) {
        _shownVersion = data.dataVersion;
        showEmpty();
        return;
    }
    clearRows();
    _shownVersion = data.dataVersion;
    // Row thumbnails reload their images when the stamp moves.
    ExpenseListDataVersion::install(_rows, data.dataVersion);
    const auto formatter = _container.read(currencyFormatterProvider);

    // Captures the formatter by value, since a reference to this local would dangle if the
    // callback ran after showMonth has returned.
    const auto formatAmount = [formatter](qint64 amount) { return formatter->format(amount); };
    // The count takes every expense item of the month; incomes do not enter it.
    _layout->addWidget(new LedgerMonthSummaryBar(budgetIncludedItemTotal(data.items), int(data.items.size()), formatAmount,
                                                 addButton(true), _rows));

    const AppColors& colors = AppColors::of(this);
    for (const LedgerMonthGroup& group : groupLedgerMonth(data)) {
        auto* header = new QWidget(_rows);
        header->setObjectName(QStringLiteral("dayHeader_") + group.date.toString(Qt::ISODate));
        // darker(104) divides the brightness by 1.04, so a value of 250 becomes about 240, a
        // slight step away from the page's background.
        header->setStyleSheet(QStringLiteral("background: %1;").arg(cssColour(colors.background.darker(104))));
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(16, 8, 16, 8);
        headerRow->addWidget(plain(dayHeader(group.date), header, 13, QFont::DemiBold));
        headerRow->addStretch(1);
        QLabel* amount = nullptr;
        // Incomes are summed just for a day that has nothing else. A day with expenses and an
        // income of 5000 shows the group's own total; the same income alone shows 5000 with a plus
        // sign, in green. The second condition sends a group with neither to the total as well, so
        // amount is set on both paths.
        if (!group.items.isEmpty() || group.incomes.isEmpty()) {
            amount = plain(formatter->format(group.totalAmount()), header, 13, QFont::DemiBold);
        } else {
            qint64 incomes = 0;
            for (const auto& income : group.incomes) incomes += income->amount();
            amount = plain(QStringLiteral("+") + formatter->format(incomes), header, 13, QFont::DemiBold);
            amount->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(kIncomeGreen)));
        }
        amount->setObjectName(QStringLiteral("dayTotal"));
        headerRow->addWidget(amount);
        _layout->addWidget(header);
        // Within a day the expenses come first and the incomes after them, each in the order the
        // group holds them.
        for (const LedgerExpenseItemPtr& item : group.items) _layout->addWidget(expenseRow(item));
        for (const LedgerIncomeEntryPtr& income : group.incomes) _layout->addWidget(incomeRow(income));
    }
    // Takes up the height left over, so a few rows stay together at the top instead of spreading
    // over the view.
    _layout->addStretch(1);
}

QWidget* LedgerMonthListView::expenseRow(const LedgerExpenseItemPtr& item) {
    const auto formatter = _container.read(currencyFormatterProvider);
    auto* row = new LedgerExpenseListItem(_container, item, [formatter](qint64 amount) { return formatter->format(amount); });
    // The edit task is given the view, not the row: a refresh can replace the row while the page
    // is open, and the view is what the task checks after its wait.
    connect(row, &LedgerExpenseListItem::tapped, this, [this, item] {
        fireAndForget(openLedgerExpenseEdit(this, _container, _key.ledger(), item, _key.month()), QStringLiteral("LedgerMonth"));
    });
    auto* swipe = new SwipeableDeleteItem(row, true, [this, item] { fireAndForget(deleteRow(item), QStringLiteral("LedgerMonth")); }, _rows);
    swipe->setObjectName(QStringLiteral("ledger_expense_") + item->scopedKey());
    // Deleting an installment removes its whole series in deleteRow, so these rows get a question
    // that states store, amount and number of months.
    if (item->isInstallment()) {
        const QString store = item->store();
        const qint64 amount = item->amount();
        const int months = int(item->installmentMonths());
        // A pointer to the container is captured instead of this, so the question does not reach
        // back into the view.
        ProviderContainer* container = &_container;
        // A lambda that is a coroutine reads its captures through the closure object, not from its
        // own frame. They are therefore all used before the wait, and after it just the local flag
        // is read; a capture used after the wait would need the closure to be still alive.
        swipe->setConfirmDelete([container, store, amount, months](QWidget* context) -> QCoro::Task<std::optional<bool>> {
            // Shared by this coroutine and the dialog's callback, whichever lasts longer. It stays
            // false unless the callback runs, so closing the dialog in another way answers no.
            auto confirmed = std::make_shared<bool>(false);
            const auto formatter = container->read(currencyFormatterProvider);
            // The callback is a named value and the task is made before the wait:
            // g++ 12 destroys a converted temporary of a co_await expression twice.
            ExpenseEntryDialogs::Action onConfirm = [confirmed] { *confirmed = true; };
            QCoro::Task<> shown = ExpenseEntryDialogs::showInstallmentDeleteDialog(context, *formatter, amount, std::move(onConfirm), store, months);
            co_await std::move(shown);
            co_return *confirmed;
        });
    }
    return swipe;
}

QWidget* LedgerMonthListView::incomeRow(const LedgerIncomeEntryPtr& entry) {
    const LedgerRef ledger = _key.ledger();
    const QDateTime month = _key.month();
    ProviderContainer* container = &_container;
    // Holds copies of ledger and month and a pointer to the container, but not this, so a row can
    // call it without depending on the view. The container has to outlive the row.
    const auto refreshMonth = [container, ledger, month] { refreshLedgerMonth(*container, ledger, month); };
    // Tries three forms in turn: the personal row, then one from the shared factory, then the
    // plain row at the end. Entries that are not personal skip the category name lookup
    // altogether.
    if (const auto* personal = dynamic_cast<const PersonalLedgerIncomeEntry*>(entry.get())) {
        const Income& income = personal->income();
        return new IncomeListItem(_container, income, incomeCategoryName(income), refreshMonth, _rows);
    }
    // The factory may be empty, or may decline an entry by returning null; in both cases the plain
    // row below is used.
    if (const SharedIncomeRowFactory shared = _container.read(sharedIncomeRowFactoryProvider))
        if (QWidget* row = shared(_container, entry, refreshMonth, _rows)) return row;
    const auto formatter = _container.read(currencyFormatterProvider);
    auto* row = new QWidget(_rows);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(new CategoryIcon(QStringLiteral("payments"), 22, true, 44, 12, row));
    // The stretch of 1 gives this label the spare width and pushes the amount to the right edge.
    layout->addWidget(plain(tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other")), row, 15, QFont::Medium), 1);
    QLabel* amount = plain(QStringLiteral("+") + formatter->format(entry->amount()), row, 16, QFont::DemiBold);
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(kIncomeGreen)));
    layout->addWidget(amount);
    return row;
}

// The item comes by value, so the coroutine's own copy of the pointer is there across the wait,
// after the swipe callback that started it has returned.
QCoro::Task<> LedgerMonthListView::deleteRow(LedgerExpenseItemPtr item) {
    QPointer<LedgerMonthListView> self(this);
    const LedgerRef ledger = _key.ledger();
    const QDateTime month = _key.month();
    ProviderContainer& container = _container;
    const std::shared_ptr<LedgerMonthStore> store = container.read(ledgerMonthStoreProvider(ledger));
    const bool series = item->isInstallment();
    // A start value that is never read: the two calls below return different result types, and
    // each branch assigns its outcome here in a common form.
    Result<int> deleted = Failure(QString());
    if (series) {
        deleted = co_await store->deleteInstallmentSeries(item);
    } else {
        const Result<void> single = co_await store->deleteExpense(item);
        // A single delete reports no count, so success becomes 1 and a failure is passed on as it
        // is. After this the code below need not know which call was made.
        deleted = single.isSuccess() ? Result<int>(Success<int>{1}) : Result<int>(single.failure());
    }
    if (!self) co_return;
    SnackMessage* bar = SnackMessage::of(window());
    if (deleted.isSuccess()) {
        AnalyticsService::instance().logExpenseDeleted(QStringLiteral("monthly_list"), item->categoryName(),
                                                       ledger.isShared() ? QStringLiteral("shared") : QStringLiteral("personal"));
        // A single deletion shows no message on success. A series does if at least one entry was
        // removed, and states the number, for example 6 when six were deleted.
        if (series && deleted.value() > 0 && bar)
            bar->showMessage(shared_entry::seriesDeletedText(int(deleted.value())), 4000, AppColors::success);
        // Other views are told just after a success, while the month itself is refreshed at the
        // end in both cases.
        notifyExpenseDataChanged(container);
    } else if (bar) {
        const QString fallback = ledger.isShared() ? shared_entry::deleteFailedText()
                                                   : tr3(QStringLiteral("지출을 삭제하지 못했어요. 다시 시도해주세요."),
                                                         QStringLiteral("支出を削除できませんでした。もう一度お試しください。"),
                                                         QStringLiteral("Couldn't delete the expense. Please try again."));
        const QString text = shared_entry::sharedWriteFailureText(deleted.message(), fallback);
        bar->showMessage(text, 4000, AppColors::danger);
    }
    // Reached after a failure too, so the month is read again whichever way the deletion went.
    refreshLedgerMonth(container, ledger, month);
}

QCoro::Task<> LedgerMonthListView::refresh() {
    QPointer<LedgerMonthListView> self(this);
    // A personal ledger syncs before its month is read again, so that whatever the sync brings in
    // is part of the reload. A shared ledger goes straight to the refresh.
    if (!_key.ledger().isShared()) {
        try {
            const std::shared_ptr<SyncViewModel> sync = _container.read(syncViewModelProvider);
            co_await sync->syncNow();
        } catch (const std::exception& error) {
            // A failed sync is logged and does not stop the refresh; the month is then reloaded
            // without it.
            log::warning(u"LedgerMonth", QStringLiteral("sync before refresh failed: ") + QString::fromUtf8(error.what()));
        }
    }
    // Placed after the try block so that it covers both ways out of the sync, the normal one and
    // the exception.
    if (!self) co_return;
    refreshLedgerMonth(_container, _key.ledger(), _key.month());
    notifyExpenseDataChanged(_container);
}

void LedgerMonthListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        fireAndForget(refresh(), QStringLiteral("LedgerMonth"));
        // Returns without the base class, which would ignore the event and let F5 travel on to the
        // parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet
