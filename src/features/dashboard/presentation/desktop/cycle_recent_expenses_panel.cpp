/*
 * Shows the current cycle's expenses on one of three stacked pages: spinner, message or list. The
 * cycle listener stores the cycle through showCycle, which calls reload; a change of the expense
 * data version calls reload directly. reload queries the repository for the stored cycle, fills
 * the model, fits the list's height and picks the page. The delegate paints from the same model,
 * and the image strips look their expense up in it by row.
 */
#include "features/dashboard/presentation/desktop/cycle_recent_expenses_panel.h"

#include "core/router/navigator.h"
#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "core/time/instant.h"
#include "features/dashboard/presentation/current_cycle_provider.h"
#include "features/dashboard/presentation/desktop/cycle_expense_rows.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense_image/presentation/widgets/expense_list_image_strips.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The values are page indexes in _pages, so they must follow the order of the addWidget calls in
// the constructor: 0 waiting, 1 message, 2 list.
enum RecentPage { recentWaitingPage, recentMessagePage, recentListPage };

}  // namespace

CycleRecentExpensesPanel::CycleRecentExpensesPanel(ProviderContainer& container, Navigator* navigator,
                                                   QWidget* parent)
    : DashboardCard(
          tr3(QStringLiteral("이번 주기 지출"), QStringLiteral("今サイクルの支出"), QStringLiteral("Spent this cycle")),
          QStringLiteral("receipt_long"), QStringLiteral("desktop_cycle_recent_expenses_panel"), parent),
      _container(container),
      _navigator(navigator),
      _formatter(container, this) {
    auto* showAll = new QPushButton(
        tr3(QStringLiteral("전체 보기"), QStringLiteral("すべて表示"), QStringLiteral("View all")), this);
    showAll->setObjectName(QStringLiteral("dashboard_show_all_expenses"));
    showAll->setFlat(true);
    showAll->setCursor(Qt::PointingHandCursor);
    setTrailing(showAll);
    connect(showAll, &QPushButton::clicked, this, [this] {
        // The cycle is read at click time, so the search covers the one shown now, not the one
        // known when the button was made.
        if (_cycle && _navigator) _navigator->push(cycleSearchLocation(*_cycle));
    });

    auto* host = new QWidget(this);
    _pages = new QStackedLayout(host);
    auto* waiting = new QWidget(host);
    waiting->setFixedHeight(100);
    auto* waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->setAlignment(Qt::AlignCenter);
    waitingColumn->addWidget(new ProgressSpinner(28, waiting));
    _pages->addWidget(waiting);
    // One label serves both the failure and the empty cycle; reload sets its text before it turns
    // to this page.
    _message = mutedLabel(QString(), QStringLiteral("dashboard_recent_expenses_message"), host);
    _message->setAlignment(Qt::AlignCenter);
    _message->setMinimumHeight(60);
    _pages->addWidget(_message);

    _model = new CycleExpenseRowsModel(this);
    _list = new QListView(host);
    _list->setObjectName(QStringLiteral("dashboard_recent_expenses_list"));
    _list->setModel(_model);
    // The delegate keeps a reference to the model, so the model has to exist first and must not be
    // replaced while the delegate is in use.
    auto* delegate = new CycleExpenseRowDelegate(*_model, _formatter.shared(), _list);
    _list->setItemDelegate(delegate);
    // The delegate holds its own pointer to the formatter, so it is handed the new one before the
    // repaint; otherwise the rows would be drawn again in the old currency.
    _formatter.onChange([this, delegate] {
        delegate->setFormatter(_formatter.shared());
        _list->viewport()->update();
    });
    // The receipt and photo memos under each row; a tile opens the viewer
    // instead of the expense.
    auto* strips = new ExpenseListImageStrips(container, std::nullopt, this);
    delegate->setImageStrips(strips);
    strips->attach(
        _list,
        [this](const QModelIndex& index) -> const Expense* {
            // Day headers and rows out of range give null, so they have no expense to take images
            // from. The pointer leads into the model's list and holds only until the next
            // setExpenses.
            return index.isValid() && index.row() < _model->rows().size() ? std::get_if<Expense>(&_model->rows()[index.row()])
                                                                          : nullptr;
        },
        [delegate](const QModelIndex&, const QRect& rowRect) { return delegate->imageStripArea(rowRect); }, 0);
    connect(strips, &ExpenseListImageStrips::stripsChanged, this, [this, delegate] {
        // Strips change the height of rows. The signal makes the view lay its items out again, and
        // since the list has a fixed height, that height has to be fitted again too.
        emit delegate->sizeHintChanged(QModelIndex());
        fitListHeight();
    });
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Reports mouse moves without a pressed button, which hover handling needs.
    _list->setMouseTracking(true);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    // Transparent through the palette's base, not a style sheet: the rows take
    // their text colours from the window colour, which must stay the theme's.
    QPalette palette = _list->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    _list->setPalette(palette);
    _list->viewport()->setAutoFillBackground(false);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        // An index out of range yields a default Row, which holds a DayHeader, the variant's first
        // type. The get_if below then gives null, just as for a click on a real header.
        const CycleExpenseRowsModel::Row row = _model->rows().value(index.row());
        const auto* expense = std::get_if<Expense>(&row);
        // An expense without an id has no route to open. With id 42 the route is "/expense/42".
        if (expense && expense->id && _navigator) _navigator->push(QStringLiteral("/expense/") + QString::number(*expense->id));
    });
    _pages->addWidget(_list);
    body()->addWidget(host);
    // Has to come before the listener below, which fires at once and may show the panel; hiding
    // afterwards would undo that.
    hide();

    container.listen(currentCycleProvider, this, [this](const AsyncValue<std::optional<BudgetCycle>>& cycle) {
        // Only a first load brings up the spinner. Later states go to showCycle, where an error
        // counts as no cycle and hides the panel.
        if (cycle.isFirstLoad()) {
            _pages->setCurrentIndex(recentWaitingPage);
            show();
            return;
        }
        showCycle(cycle.hasError() ? std::nullopt : cycle.valueOr(std::nullopt));
    }, /*fireImmediately=*/true);
    // Not fired at once, because showCycle already makes the first read when a cycle arrives.
    container.listen(expenseDataVersionProvider, this, [this](const int&) { reload(); });
}

QString CycleRecentExpensesPanel::cycleSearchLocation(const BudgetCycle& cycle) {
    // The times go into a query string, where characters such as ":" and "+" need escaping: a
    // colon becomes %3A, and a bare plus could be read as a space.
    const auto encoded = [](const QDateTime& moment) {
        return QString::fromUtf8(QUrl::toPercentEncoding(Instant::fromDateTime(moment).toIso8601()));
    };
    return QStringLiteral("/expense/search?autoFocus=false&cycleStart=") + encoded(cycle.start) +
           QStringLiteral("&cycleEnd=") + encoded(cycle.end);
}

// _cycle is set first because reload and the "View all" button both read it. Without a cycle the
// panel hides, and the old rows stay in the model unseen.
void CycleRecentExpensesPanel::showCycle(const std::optional<BudgetCycle>& cycle) {
    _cycle = cycle;
    setVisible(cycle.has_value());
    if (!cycle) return;
    setSubtitle(formatCycleRange(*cycle));
    reload();
}

void CycleRecentExpensesPanel::reload() {
    // Data changes also arrive while the panel is hidden for want of a cycle; there is no range to
    // query then.
    if (!_cycle) return;
    const Result<QList<Expense>> expenses =
        _container.read(expenseRepositoryProvider)->getByDateRange(_cycle->start, _cycle->end);
    // A failed read replaces the list with the message, even if rows from an earlier read are
    // still in the model. The next successful reload brings the list back.
    if (expenses.isFailure()) {
        _message->setText(tr3(QStringLiteral("로드 실패"), QStringLiteral("読み込みに失敗しました"),
                              QStringLiteral("Could not load")));
        _pages->setCurrentIndex(recentMessagePage);
        return;
    }
    if (expenses.value().isEmpty()) {
        _message->setText(tr3(QStringLiteral("이번 주기 지출 내역이 아직 없습니다"),
                              QStringLiteral("今サイクルの支出はまだありません"),
                              QStringLiteral("No expenses in this cycle yet")));
        _pages->setCurrentIndex(recentMessagePage);
        return;
    }
    // The height is measured from the model's rows, so they have to be in place before
    // fitListHeight runs, and the page turns last.
    _model->setExpenses(expenses.value());
    fitListHeight();
    _pages->setCurrentIndex(recentListPage);
}

void CycleRecentExpensesPanel::fitListHeight() {
    // The page scrolls, not the list: the list is as tall as its rows.
    int height = 0;
    // Each row's height comes from the delegate and can differ with its strip. With hints of 32,
    // 52 and 52 the sum is 136 and the list becomes 138 high.
    for (int row = 0; row < _model->rowCount(); ++row) height += _list->sizeHintForRow(row);
    _list->setFixedHeight(height + 2);
}

}  // namespace quillet
