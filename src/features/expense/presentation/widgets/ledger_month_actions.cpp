/*
 * Opens the entry pages of a ledger month and reloads the month once a page reports a change. Both
 * tasks get the page's path from the ledger's store, push it and wait for its result. The view may
 * be destroyed during that wait, so a QPointer to it is checked before the result is acted on.
 */
#include "features/expense/presentation/widgets/ledger_month_actions.h"

#include "core/router/navigator.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/presentation/ledger_entry_result.h"
#include "features/expense/presentation/ledger_month_refresh_hooks.h"
#include "l10n/app_language.h"
#include "widgets/snack_message.h"

#include <QPointer>

namespace quillet {

namespace {

void showMessage(QWidget* view, const QString& text) {
    if (SnackMessage* bar = SnackMessage::of(view->window())) bar->showMessage(text);
}

QString savedText() {
    return tr3(QStringLiteral("가계부 지출을 저장했어요."), QStringLiteral("家計簿支出を保存しました。"), QStringLiteral("Ledger expense saved."));
}

}  // namespace

void refreshLedgerMonth(ProviderContainer& container, const LedgerRef& ledger, const QDateTime& month) {
    // Invalidated before the hooks run, so a hook that reads the month does not get the old data.
    container.invalidate(ledgerMonthDataProvider(LedgerMonthKey(ledger, month)));
    container.read(ledgerMonthRefreshHooksProvider)->run(container, ledger, month);
}

// Ledger, item and month come by value because the coroutine keeps its own copies across the wait,
// where a reference could dangle.
QCoro::Task<> openLedgerExpenseEdit(QWidget* view, ProviderContainer& container, LedgerRef ledger, LedgerExpenseItemPtr item,
                                    QDateTime month) {
    QPointer<QWidget> alive(view);
    Navigator* navigator = Navigator::of(view);
    if (!navigator) co_return;
    const QString path = container.read(ledgerMonthStoreProvider(ledger))->editRoute(*item);
    const QVariant result = co_await navigator->pushForResult(path);
    if (!alive) co_return;
    if (ledgerEntryResultChanged(result)) refreshLedgerMonth(container, ledger, month);
    // A moved expense has refreshed the month by now but gets no message here, and neither does a
    // personal ledger. What is left is a deletion or a save.
    if (!ledger.isShared() || !ledgerEntryResultChanged(result) || result.toString() == QLatin1String("moved")) co_return;
    showMessage(alive, result.toString() == QLatin1String("deleted")
                           ? tr3(QStringLiteral("가계부 지출을 삭제했어요."), QStringLiteral("家計簿支出を削除しました。"),
                                 QStringLiteral("Ledger expense deleted."))
                           : savedText());
}

QCoro::Task<> openLedgerExpenseAdd(QWidget* view, ProviderContainer& container, LedgerRef ledger, QDateTime month) {
    QPointer<QWidget> alive(view);
    Navigator* navigator = Navigator::of(view);
    if (!navigator) co_return;
    const LedgerRoute route = container.read(ledgerMonthStoreProvider(ledger))->addRoute(month);
    const QVariant result = co_await navigator->pushForResult(route.path, route.extra);
    if (!alive || !ledgerEntryResultChanged(result)) co_return;
    refreshLedgerMonth(container, ledger, month);
    if (ledger.isShared()) showMessage(alive, savedText());
}

}  // namespace quillet
