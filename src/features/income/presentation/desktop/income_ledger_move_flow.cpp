/*
 * Takes an income move from the first check to the final message. The ledger names, connectivity
 * and known group ids feed a policy verdict; only if that allows the move is the user asked, the
 * source record looked up and the service called. The flow returns true only after the service
 * reports success and the screen still exists. The screen can be destroyed during any wait, so it
 * is checked again after each one, while the container is held by reference and must outlive the
 * flow.
 */
#include "features/income/presentation/desktop/income_ledger_move_flow.h"

#include "base/log.h"
#include "features/income/data/income_ledger_move_service_provider.h"
#include "features/income/domain/income_ledger_move_policy.h"
#include "features/income/domain/income_ledger_move_service.h"
#include "features/income/presentation/desktop/income_ledger_move_dialog.h"
#include "features/income/presentation/income_ledger_move_texts.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "platform/state/provider_container.h"
#include "services/device/connectivity_service.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace quillet {

namespace {

using namespace income_ledger_move_texts;

const QString kIncomeMoveFlowTag = QStringLiteral("IncomeMove");
constexpr int kMessageMs = 4000;

// A connectivity check that fails never blocks by itself.
bool onlineNow(ProviderContainer& container) {
    try {
        return container.read(connectivityServiceProvider)->isOnline();
    } catch (...) {
        log::info(kIncomeMoveFlowTag, QStringLiteral("Connectivity check failed, counting as online: ") +
                                          describeException(std::current_exception()));
        return true;
    }
}

void showFailure(QWidget* screen, const QString& text) { SnackMessage::of(screen->window())->showMessage(text, kMessageMs, AppColors::danger); }

// A personal income is addressed by the given id as it stands. A shared one is looked up by that
// id within its group and addressed by the id of the record found. A failed lookup, no record and
// a record without an id all give nullopt.
QCoro::Task<std::optional<IncomeMoveSource>> findSource(ProviderContainer& container, LedgerRef source, QString incomeId) {
    if (!source.isShared()) co_return PersonalIncomeSource{incomeId};
    const QString groupId = *source.sharedGroupId;
    std::shared_ptr<SharedIncomeRepository> shared = container.read(sharedIncomeRepositoryProvider);
    const Result<std::optional<SharedIncome>> found = co_await shared->getByCloudId(incomeId, groupId);
    // The order matters: value() is read only once failure is ruled out, and the id only once a
    // record is present.
    if (found.isFailure() || !found.value() || !found.value()->id) co_return std::nullopt;
    co_return SharedIncomeSource{groupId, *found.value()->id};
}

}  // namespace

QCoro::Task<bool> runIncomeLedgerMoveFlow(QWidget* screen, ProviderContainer& container, IncomeLedgerMoveFields fields,
                                          QList<SharedLedgerGroup> groups, QString incomeId, std::function<void()> onConfirmed,
                                          LedgerRef source, LedgerRef target) {
    QPointer<QWidget> alive(screen);
    const QString targetName = incomeLedgerName(target, groups);
    const QString sourceName = incomeLedgerName(source, groups);
    // Connectivity is queried only if a shared ledger is involved: personal to personal counts as
    // online without asking, personal to a group asks.
    const bool online = (!source.isShared() && !target.isShared()) || onlineNow(container);
    if (!alive) co_return false;

    QSet<QString> groupIds;
    for (const SharedLedgerGroup& group : groups) groupIds.insert(group.id);
    const IncomeLedgerMoveVerdict verdict = IncomeLedgerMovePolicy::evaluate(groupIds, online, source, target);
    if (const auto* blocked = std::get_if<IncomeLedgerMoveBlocked>(&verdict)) {
        showFailure(screen, income_ledger_move_texts::blocked(blocked->block));
        co_return false;
    }
    // A move that would change nothing ends silently, without dialog or message.
    if (std::holds_alternative<IncomeLedgerMoveNoop>(verdict)) co_return false;

    // Arguments as locals: g++ 12 may destroy a temporary of a co_await expression twice.
    QString title = confirmTitle(targetName);
    QString body = confirmBody(!source.isShared(), sourceName, targetName);
    const bool confirmed = co_await IncomeLedgerMoveDialog::ask(screen, std::move(title), std::move(body));
    if (!confirmed || !alive) co_return false;
    // Runs after consent but before the lookup and the move, so a false result can still follow
    // it. An empty callback is allowed.
    if (onConfirmed) onConfirmed();

    const std::optional<IncomeMoveSource> found = co_await findSource(container, source, incomeId);
    if (!alive) co_return false;
    if (!found) {
        showFailure(screen, sourceMissing());
        co_return false;
    }

    // The user id is read here, after the dialog and lookup, so it reflects the account signed in
    // at this point.
    IncomeLedgerMoveRequest request{*found, target, fields, signedInAccountUserId(container)};
    std::shared_ptr<IncomeLedgerMoveService> service = container.read(incomeLedgerMoveServiceProvider);
    const Result<IncomeLedgerMoveOutcome> moved = co_await service->move(std::move(request));
    if (!alive) co_return false;
    if (moved.isSuccess()) {
        SnackMessage::of(screen->window())->showMessage(income_ledger_move_texts::moved(targetName), kMessageMs);
        co_return true;
    }
    showFailure(screen, failure(moved.failure().message));
    co_return false;
}

}  // namespace quillet
