/*
 * Moves an income between ledgers by writing the target row and then removing the source, with a
 * journal entry opened before both. move() claims the single running slot, lets recoverPending()
 * settle older entries, and passes the request to dispatch(), which picks the path by the kind of
 * target. When a path fails or raises, judge() looks at the stored rows and decides whether the
 * entry can be closed or has to wait for a later recovery. The claims are shared by all instances,
 * while the stores, journal and clock come in as dependencies.
 */
#include "features/income/domain/income_ledger_move_service.h"

#include "base/log.h"
#include "core/text/optional_text.h"
#include "core/time/now_instant.h"
#include "features/expense/domain/ledger_move_claims.h"
#include "features/income/domain/income_ledger_move_mapper.h"
#include "features/income/domain/personal_income_move_port.h"
#include "features/shared_ledger/domain/shared_income_repository.h"

#include <QUuid>

namespace quillet {

namespace {

const QString kIncomeMoveTag = QStringLiteral("IncomeMove");
// Part of each derived target id: with another value a retried move would get a different id and
// write a second row.
const QUuid kIncomeTargetCloudIdNamespace(QStringLiteral("1b9c7d84-2f30-4e6b-9a71-8c5d3e0b47a2"));

// The income moves running right now, across all service instances.
LedgerMoveClaims& incomeMoveClaims() {
    // One object for the process, so a move started through one service instance is seen by the
    // others.
    static LedgerMoveClaims claims;
    return claims;
}

QString describeCurrent() { return describeException(std::current_exception()); }

}  // namespace

IncomeLedgerMoveService::IncomeLedgerMoveService(Dependencies dependencies) : _dependencies(std::move(dependencies)) {
    if (!_dependencies.now) _dependencies.now = [] { return nowInstant(); };
}

QString IncomeLedgerMoveService::targetCloudIdFor(const QString& sourceCloudId) {
    // The same source gives the same id each time. The derivation does not reverse: if a becomes
    // b, moving b back gives an id derived from b, not a.
    return QUuid::createUuidV5(kIncomeTargetCloudIdNamespace, QStringLiteral("income-ledger-move:") + sourceCloudId)
        .toString(QUuid::WithoutBraces);
}

QString IncomeLedgerMoveService::inFlightKey(const IncomeMoveSource& source) {
    return ledgerOfSource(source).toString() + QLatin1Char(':') + sourceRefOf(source);
}

bool IncomeLedgerMoveService::isAnyMoveInFlight() { return !incomeMoveClaims().isEmpty(); }

// ---- the move ----

QCoro::Task<Result<IncomeLedgerMoveOutcome>> IncomeLedgerMoveService::move(IncomeLedgerMoveRequest request) {
    if (ledgerOfSource(request.source) == request.target) co_return Failure(kInvalidRequest);
    // Any running move blocks, not only one of the same source: the recovery
    // below would judge the running move's entry while it is still writing.
    if (isAnyMoveInFlight()) co_return Failure(kInFlight);
    // Nothing is awaited between the check above and this claim, so no other move on the same
    // thread can slip in between. As a named local it stays in the coroutine frame through
    // recovery and dispatch.
    const LedgerMoveClaims::Claim claim(incomeMoveClaims(), inFlightKey(request.source));
    // Runs under the claim, so a move started during the pass is refused with kInFlight instead of
    // having its fresh entry judged.
    co_await recoverPending();
    MoveResult result = co_await dispatch(request);
    co_return result;
}

// None stands for a failed read, a row that is not there and an id without text alike; dispatch()
// reports all of them as kSourceMissing.
QCoro::Task<std::optional<QString>> IncomeLedgerMoveService::sourceCloudIdOf(const IncomeMoveSource& source) {
    if (const auto* personal = std::get_if<PersonalIncomeSource>(&source)) {
        // A personal income's cloud id is its id.
        const Result<std::optional<Income>> found = _dependencies.personal->getById(personal->incomeId);
        if (found.isFailure() || !found.value()) co_return std::nullopt;
        co_return trimmedTextOrNone(found.value()->id);
    }
    const auto& shared = std::get<SharedIncomeSource>(source);
    const Result<std::optional<SharedIncome>> found = co_await _dependencies.shared->getById(shared.groupId, shared.localId);
    if (found.isFailure() || !found.value()) co_return std::nullopt;
    co_return trimmedTextOrNone(found.value()->cloudId);
}

QCoro::Task<IncomeLedgerMoveService::MoveResult> IncomeLedgerMoveService::dispatch(const IncomeLedgerMoveRequest& request) {
    // Without a cloud id no target id can be derived; nothing is written yet.
    const std::optional<QString> sourceCloudId = co_await sourceCloudIdOf(request.source);
    if (!sourceCloudId) co_return Failure(kSourceMissing);
    const QString targetCloudId = targetCloudIdFor(*sourceCloudId);
    // Opened before this move writes any row, and outside the try: if this raises, there is no row
    // to undo.
    const qint64 journalId = _dependencies.journal->begin(request.source, request.target, targetCloudId);
    const IncomeMovePendingEntry entry{journalId, request.source, request.target, targetCloudId};

    std::optional<MoveResult> result;
    // A catch block may not contain co_await, so the exception is kept here and the entry judged
    // after the try, before it is raised again.
    std::exception_ptr raised;
    try {
        // A shared target takes personal and shared sources alike; for a personal target the
        // source must be shared, and anything else is refused.
        if (request.target.isShared()) result = co_await intoSharedLedger(request, targetCloudId, journalId);
        else if (std::holds_alternative<SharedIncomeSource>(request.source)) result = co_await intoPersonalLedger(request, targetCloudId, journalId);
        else result = Failure(kInvalidRequest);
    } catch (...) {
        raised = std::current_exception();
    }
    if (raised) {
        co_await closeFailedMove(entry);
        std::rethrow_exception(raised);
    }
    if (result->isSuccess()) _dependencies.journal->finish(journalId);
    else co_await closeFailedMove(entry);
    co_return *result;
}

QCoro::Task<Result<void>> IncomeLedgerMoveService::removeSource(const IncomeMoveSource& source) {
    if (const auto* personal = std::get_if<PersonalIncomeSource>(&source)) co_return _dependencies.personal->softDelete(personal->incomeId);
    const auto& shared = std::get<SharedIncomeSource>(source);
    Result<void> deleted = co_await _dependencies.shared->deleteIncome(shared.groupId, shared.localId);
    co_return deleted;
}

QCoro::Task<IncomeLedgerMoveService::MoveResult> IncomeLedgerMoveService::intoSharedLedger(const IncomeLedgerMoveRequest& request,
                                                                                          const QString& targetCloudId, qint64 journalId) {
    // The creator is checked before anything is stored, so this refusal leaves both ledgers as
    // they were.
    const std::optional<QString> actor = trimmedTextOrNone(request.actorUserId);
    if (!actor) co_return Failure(kInvalidRequest);
    const QString targetGroup = *request.target.sharedGroupId;
    // Arguments as locals: g++ 12 may destroy a temporary of a co_await expression twice.
    SharedIncome moved = IncomeLedgerMoveMapper::toShared(targetCloudId, *actor, request.fields, targetGroup, _dependencies.now());
    const Result<qint64> saved = co_await _dependencies.shared->saveMovedIncome(std::move(moved));
    if (saved.isFailure()) co_return saved.failure();
    _dependencies.journal->markTargetWritten(journalId);

    // Removed only after the target is saved: a stop in between leaves two rows, which judge() can
    // sort out, rather than none.
    const Result<void> removed = co_await removeSource(request.source);
    if (removed.isSuccess()) co_return Success<IncomeLedgerMoveOutcome>{{}};
    // Back to where it was: the new row goes again.
    const Result<void> undone = co_await _dependencies.shared->deleteIncome(targetGroup, saved.value());
    // Both rows may exist now. dispatch() still lets judge() look, and if it finds both it tries
    // the source removal once more.
    if (undone.isFailure()) co_return Failure(kBothSidesUnknown);
    co_return removed.failure();
}

QCoro::Task<IncomeLedgerMoveService::MoveResult> IncomeLedgerMoveService::intoPersonalLedger(const IncomeLedgerMoveRequest& request,
                                                                                            const QString& targetCloudId, qint64 journalId) {
    // Stored, not pushed: the backend hears of it once the source is gone.
    const Result<void> inserted =
        _dependencies.personal->insertDeferred(IncomeLedgerMoveMapper::toPersonal(request.fields, targetCloudId, _dependencies.now()));
    if (inserted.isFailure()) co_return inserted.failure();
    _dependencies.journal->markTargetWritten(journalId);

    const Result<void> removed = co_await removeSource(request.source);
    if (removed.isSuccess()) {
        const Result<void> published = _dependencies.personal->publishDeferred(targetCloudId);
        // The row stays dirty: the next synchronisation uploads it.
        if (published.isFailure()) log::debug(kIncomeMoveTag, QStringLiteral("발행 실패(다음 sync가 회수): ") + published.failure().message);
        co_return Success<IncomeLedgerMoveOutcome>{{}};
    }
    // The row has not been published yet, so dropping it is enough to undo the move.
    const Result<void> undone = _dependencies.personal->discardDeferred(targetCloudId);
    if (undone.isFailure()) co_return Failure(kBothSidesUnknown);
    co_return removed.failure();
}

// ---- recovery ----

QCoro::Task<void> IncomeLedgerMoveService::closeFailedMove(IncomeMovePendingEntry entry) {
    // Errors end here in a log line, so dispatch() still reports the failure that brought it here.
    try {
        const bool settled = co_await judge(entry);
        if (settled) _dependencies.journal->finish(entry.id);
    } catch (...) {
        log::warning(kIncomeMoveTag, QStringLiteral("저널 종료 판정 실패(다음 실행에 맡김): ") + describeCurrent());
    }
}

// Settles an entry by which rows exist: no target means settled with the source kept; the target
// alone means the move is complete; both mean the source is removed now. A failed read or removal
// answers false, which leaves the entry for a later pass.
QCoro::Task<bool> IncomeLedgerMoveService::judge(IncomeMovePendingEntry entry) {
    // The rows decide, not the stage: is the target there?
    bool targetThere = false;
    if (!entry.target.isShared()) {
        const Result<std::optional<Income>> found = _dependencies.personal->getById(entry.targetCloudId);
        if (found.isFailure()) co_return false;
        targetThere = found.value().has_value();
    } else {
        const Result<std::optional<SharedIncome>> found =
            co_await _dependencies.shared->getByCloudId(entry.targetCloudId, *entry.target.sharedGroupId);
        if (found.isFailure()) co_return false;  // cannot tell: judged again next time
        targetThere = found.value().has_value();
    }
    // No target: nothing was written, or it was taken back; the source stays.
    if (!targetThere) co_return true;

    // The target is there, so the source must go. (A deferred personal
    // target is not published here: being dirty, it goes with the next sync.)
    bool sourceThere = false;
    if (const auto* personal = std::get_if<PersonalIncomeSource>(&entry.source)) {
        const Result<std::optional<Income>> found = _dependencies.personal->getById(personal->incomeId);
        if (found.isFailure()) co_return false;
        sourceThere = found.value().has_value();
    } else {
        const auto& shared = std::get<SharedIncomeSource>(entry.source);
        const Result<std::optional<SharedIncome>> found = co_await _dependencies.shared->getById(shared.groupId, shared.localId);
        if (found.isFailure()) co_return false;
        sourceThere = found.value().has_value();
    }
    if (!sourceThere) co_return true;
    const Result<void> removed = co_await removeSource(entry.source);
    co_return removed.isSuccess();
}

QCoro::Task<void> IncomeLedgerMoveService::recoverPending() {
    QList<IncomeMovePendingEntry> entries;
    try {
        entries = _dependencies.journal->pending();
    } catch (...) {
        // An unreadable journal is logged and does not stop the move that is waiting for this
        // pass.
        log::warning(kIncomeMoveTag, QStringLiteral("저널 조회 실패: ") + describeCurrent());
        co_return;
    }
    for (const IncomeMovePendingEntry& entry : entries) {
        // The try sits inside the loop so that an entry that raises is skipped and the ones after
        // it are still judged.
        try {
            const bool settled = co_await judge(entry);
            if (settled) _dependencies.journal->finish(entry.id);
        } catch (...) {
            log::warning(kIncomeMoveTag, QStringLiteral("복구 실패(다음 실행에 맡김): ") + describeCurrent());
        }
    }
}

}  // namespace quillet
