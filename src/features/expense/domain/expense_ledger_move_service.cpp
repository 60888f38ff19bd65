/*
 * Moves an expense between ledgers by writing the target first and removing the source last, with
 * a journal entry through which an interrupted move can be settled later. A move claims its
 * source, settles older entries, derives the target id, opens its own entry and then takes the
 * path for a shared or a personal target. Each path copies the images, writes the row, commits the
 * photo memos and removes the source; when a late step fails, it tries to take the target back.
 * What stays unclear is decided by whether the target row exists.
 */
#include "features/expense/domain/expense_ledger_move_service.h"

#include "base/log.h"
#include "core/text/optional_text.h"
#include "core/time/now_instant.h"
#include "features/expense/domain/ledger_move_claims.h"
#include "features/expense/domain/expense_ledger_move_mapper.h"

#include <QUuid>

namespace quillet {

namespace {

const QString kExpenseLedgerMoveServiceTag = QStringLiteral("LedgerMove");
// A version 5 id depends on the namespace and the name alone, so another value here would give the
// same source a different target id.
const QUuid kTargetCloudIdNamespace(QStringLiteral("6f4d2a1e-6b3f-4a55-9d1c-2f7f0a5e8c31"));

// Raised by the preparing steps; the move answers "ledger_move_image_copy_failed".
struct ImageCopyFailure {};

// The sources being moved or judged right now, across all service instances.
LedgerMoveClaims& inFlightKeys() {
    static LedgerMoveClaims claims;
    return claims;
}

using InFlightClaim = LedgerMoveClaims::Claim;

QString describe(const std::exception_ptr& error) { return describeException(error); }

}  // namespace

ExpenseLedgerMoveService::ExpenseLedgerMoveService(Dependencies dependencies) : _dependencies(std::move(dependencies)) {
    // Without a clock from the caller the current instant is used, so the later calls of now need
    // no check.
    if (!_dependencies.now) _dependencies.now = [] { return nowInstant(); };
}

QString ExpenseLedgerMoveService::targetCloudIdFor(const QString& sourceCloudId) {
    // The same source id leads to the same target id at each attempt, as nothing random goes into
    // it.
    return QUuid::createUuidV5(kTargetCloudIdNamespace, QStringLiteral("ledger-move:") + sourceCloudId).toString(QUuid::WithoutBraces);
}

QString ExpenseLedgerMoveService::inFlightKey(const LedgerRef& source, qint64 localId) {
    // The ledger is part of the key so that local id 7 in one ledger does not block local id 7 in
    // another. The target is left out, so two moves of one expense to different ledgers exclude
    // each other.
    return source.toString() + QLatin1Char(':') + QString::number(localId);
}

bool ExpenseLedgerMoveService::isInFlight(const QString& key) { return inFlightKeys().isHeld(key); }

// ---- the move ----

QCoro::Task<Result<ExpenseLedgerMoveOutcome>> ExpenseLedgerMoveService::move(ExpenseLedgerMoveRequest request) {
    if (request.source == request.target) co_return Failure(kInvalidRequest);
    const QString key = inFlightKey(request.source, request.localId);
    if (isInFlight(key)) co_return Failure(kInFlight);
    // No co_await stands between the test and the claim, so no other coroutine on the same thread
    // can take the key in between.
    const InFlightClaim claim(inFlightKeys(), key);
    try {
        // Entries of earlier moves are settled before a new one is opened. An entry for the source
        // claimed above counts as in flight and is passed over.
        co_await recoverPending();
        co_return co_await dispatch(request);
    } catch (const ImageCopyFailure&) {
        // Only the marker of the preparing steps becomes a failure; any other exception passes on
        // to the caller.
        co_return Failure(kImageCopyFailed);
    }
}

// A failed read and a row that is not there both come out as no id, so dispatch reports either as
// kSourceMissing.
QCoro::Task<std::optional<QString>> ExpenseLedgerMoveService::sourceCloudIdOf(const ExpenseLedgerMoveRequest& request) {
    if (!request.source.isShared()) {
        const Result<std::optional<QString>> cloudId = _dependencies.personal->cloudIdOf(request.localId);
        co_return cloudId.isSuccess() ? trimmedTextOrNone(cloudId.value()) : std::nullopt;
    }
    const Result<std::optional<SharedExpense>> row = co_await _dependencies.shared->getById(*request.source.sharedGroupId, request.localId);
    if (row.isFailure() || !row.value()) co_return std::nullopt;
    co_return trimmedTextOrNone(row.value()->cloudId);
}

QCoro::Task<ExpenseLedgerMoveService::MoveResult> ExpenseLedgerMoveService::dispatch(const ExpenseLedgerMoveRequest& request) {
    // Without a cloud id no target id can be derived; nothing is written yet.
    const std::optional<QString> sourceCloudId = co_await sourceCloudIdOf(request);
    if (!sourceCloudId) co_return Failure(kSourceMissing);
    MoveIds ids{*sourceCloudId, targetCloudIdFor(*sourceCloudId), 0};
    // The entry is opened before any file is copied or row written, so an interruption from here
    // on leaves a trace for recoverPending. The 0 above only holds the place until begin returns
    // the id.
    ids.journalId = _dependencies.journal->begin(request.source, request.localId, request.target, ids.targetCloudId);
    const LedgerMovePendingEntry entry{ids.journalId, request.source, request.localId, request.target, ids.targetCloudId, std::nullopt};

    std::optional<MoveResult> result;
    std::exception_ptr raised;
    try {
        if (request.target.isShared()) result = co_await intoSharedLedger(request, ids);
        else if (request.source.isShared()) result = co_await intoPersonalLedger(request, ids);
        else result = Failure(kInvalidRequest);
    } catch (...) {
        // A catch block may not contain co_await, so the exception is kept and raised again after
        // the entry has been judged.
        raised = std::current_exception();
    }
    if (raised) {
        co_await resolveFailedMove(entry);
        std::rethrow_exception(raised);
    }
    // A failure does not prove that nothing was written: after kBothSidesUnknown the target row
    // may still stand. The entry is therefore judged before it is closed.
    if (result->isSuccess()) _dependencies.journal->finish(ids.journalId);
    else co_await resolveFailedMove(entry);
    co_return *result;
}

QCoro::Task<void> ExpenseLedgerMoveService::resolveFailedMove(LedgerMovePendingEntry entry) {
    // An entry that cannot be settled stays in the journal for recoverPending. An exception raised
    // while judging is logged, so it does not replace the failure the move already has.
    try {
        const bool resolved = co_await judge(entry);
        if (resolved) _dependencies.journal->finish(entry.id);
    } catch (...) {
        log::warning(kExpenseLedgerMoveServiceTag, QStringLiteral("저널 종료 판정 실패(다음 실행에 맡김): ") + describe(std::current_exception()));
    }
}

QCoro::Task<ExpenseLedgerMoveService::MoveResult> ExpenseLedgerMoveService::intoSharedLedger(const ExpenseLedgerMoveRequest& request,
                                                                                            const MoveIds& ids) {
    const std::optional<QString> actor = trimmedTextOrNone(request.actorUserId);
    // The shared row names its creator, so this direction cannot do without an actor; it is
    // checked before any file is copied.
    if (!actor) co_return Failure(kInvalidRequest);
    const QString targetGroup = *request.target.sharedGroupId;
    if (request.source.isShared()) {
        const std::optional<Failure> missing = co_await verifySharedSource(*request.source.sharedGroupId, request.localId);
        if (missing) co_return *missing;
    }
    // A copy that fails raises ImageCopyFailure here, while the target row does not exist yet and
    // so needs no undoing.
    const PreparedCopies copies = co_await prepareCopies(request, ids.sourceCloudId);

    const Result<qint64> saved = co_await _dependencies.shared->saveMovedExpense(ExpenseLedgerMoveMapper::toShared(
        ids.targetCloudId, *actor, request.fields, targetGroup, copies.image.copy, _dependencies.now()));
    if (saved.isFailure()) {
        // No row was stored that could refer to the copies, so the receipt and the memo copies all
        // go.
        discardCopies(copies);
        co_return saved.failure();
    }
    _dependencies.journal->markTargetWritten(ids.journalId);
    const std::optional<QList<ExpenseAttachment>> inserted = co_await commitAttachments(copies.attachments, request.target, ids.targetCloudId);

    std::optional<Failure> failure;
    // No list means the memos could not be committed and commitAttachments has already cleaned up
    // after itself; an empty list means there were none to carry.
    if (!inserted) {
        failure = Failure(kImageCopyFailed);
    } else {
        // The source is removed last, once the target row and its memos are in place; a failure
        // before this point leaves it untouched.
        std::optional<Result<void>> removed;
        if (request.source.isShared()) {
            removed = co_await _dependencies.shared->deleteExpense(*request.source.sharedGroupId, request.localId, SharedDeleteActivity::movedOut);
        } else {
            removed = _dependencies.personal->softDelete(request.localId);
        }
        if (removed->isSuccess()) co_return Success<ExpenseLedgerMoveOutcome>{{copies.image.dropped}};
        failure = removed->failure();
    }
    // Back to where it was: the target row goes again. (A shared source that
    // could not be removed is not read back: only the target is taken back.)
    const Result<void> undone = co_await _dependencies.shared->deleteExpense(targetGroup, saved.value(), SharedDeleteActivity::none);
    // The copies are kept in this case, because the target row may still be there and refer to
    // them.
    if (undone.isFailure()) co_return Failure(kBothSidesUnknown);
    // Withdrawing the memos takes their copies along, which leaves only the receipt copy to
    // discard.
    if (inserted) co_await withdrawAttachments(request.target, *inserted);
    discardCopy(copies.image.copy);
    co_return *failure;
}

QCoro::Task<ExpenseLedgerMoveService::MoveResult> ExpenseLedgerMoveService::intoPersonalLedger(const ExpenseLedgerMoveRequest& request,
                                                                                              const MoveIds& ids) {
    const QString sourceGroup = *request.source.sharedGroupId;
    const std::optional<Failure> missing = co_await verifySharedSource(sourceGroup, request.localId);
    if (missing) co_return *missing;
    const PreparedCopies copies = co_await prepareCopies(request, ids.sourceCloudId);

    // Stored, not pushed: the backend hears of it once the source is gone.
    const Result<qint64> inserted = co_await _dependencies.personal->insertDeferred(
        ExpenseLedgerMoveMapper::toPersonal(ids.targetCloudId, request.fields, copies.image.copy, _dependencies.now()));
    if (inserted.isFailure()) {
        discardCopies(copies);
        co_return inserted.failure();
    }
    const qint64 targetId = inserted.value();
    _dependencies.journal->markTargetWritten(ids.journalId);
    const std::optional<QList<ExpenseAttachment>> committed = co_await commitAttachments(copies.attachments, request.target, ids.targetCloudId);

    std::optional<Failure> failure;
    if (!committed) {
        failure = Failure(kImageCopyFailed);
    } else {
        const Result<void> deleted = co_await _dependencies.shared->deleteExpense(sourceGroup, request.localId, SharedDeleteActivity::movedOut);
        bool sourceGone = deleted.isSuccess();
        if (!sourceGone) {
            // The delete may have failed because the source is gone already.
            const Result<std::optional<SharedExpense>> check = co_await _dependencies.shared->getById(sourceGroup, request.localId);
            // Neither the delete nor the read gave an answer, so the source may or may not exist.
            // The unpublished target and its copies stay until the entry is judged.
            if (check.isFailure()) co_return Failure(kBothSidesUnknown);
            sourceGone = !check.value().has_value();
        }
        // With the source gone the move counts as done, and a failure to publish does not change
        // that.
        if (sourceGone) {
            (void)_dependencies.personal->publishDeferred(targetId);
            co_return Success<ExpenseLedgerMoveOutcome>{{copies.image.dropped}};
        }
        failure = deleted.failure();
    }
    // The source still stands on both ways to this line: the memos could not be committed, so no
    // delete was tried, or the delete failed and the row was found again.
    const Result<void> undone = _dependencies.personal->discardDeferred(targetId);
    if (undone.isFailure()) co_return Failure(kBothSidesUnknown);
    if (committed) co_await withdrawAttachments(request.target, *committed);
    discardCopy(copies.image.copy);
    co_return *failure;
}

// No value means the source is there. A failed read hands on its own failure and is not mistaken
// for a missing row.
QCoro::Task<std::optional<Failure>> ExpenseLedgerMoveService::verifySharedSource(const QString& groupId, qint64 localId) {
    const Result<std::optional<SharedExpense>> row = co_await _dependencies.shared->getById(groupId, localId);
    if (row.isFailure()) co_return row.failure();
    if (!row.value()) co_return Failure(kSourceMissing);
    co_return std::nullopt;
}

// ---- images and photo memos ----

QCoro::Task<ExpenseLedgerMoveService::PreparedImage> ExpenseLedgerMoveService::prepareImage(const std::optional<QString>& imagePath) {
    if (!imagePath || imagePath->isEmpty()) co_return PreparedImage{};
    std::optional<QString> copy;
    try {
        copy = co_await _dependencies.copyImage(imagePath);
    } catch (...) {
        log::warning(kExpenseLedgerMoveServiceTag, QStringLiteral("이미지 사본 실패: ") + describe(std::current_exception()));
        // A copy that raises an error ends the move, unlike a receipt that is simply absent, which
        // is only marked as dropped.
        throw ImageCopyFailure{};
    }
    // Not on this device: the move goes on without a receipt.
    if (!copy) co_return PreparedImage{true, std::nullopt};
    co_return PreparedImage{false, copy};
}

QCoro::Task<QList<ExpenseLedgerMoveService::PreparedAttachment>> ExpenseLedgerMoveService::prepareAttachments(const LedgerRef& source,
                                                                                                           const QString& sourceCloudId) {
    QList<ExpenseAttachment> attachments;
    bool listed = true;
    try {
        attachments = co_await _dependencies.attachmentStore(source)->getByExpense(sourceCloudId);
    } catch (...) {
        log::warning(kExpenseLedgerMoveServiceTag, QStringLiteral("첨부 조회 실패: ") + describe(std::current_exception()));
        listed = false;
    }
    // A list that could not be read must not pass for an empty one: the move would go on without
    // the memos and then remove the source they belong to.
    if (!listed) throw ImageCopyFailure{};

    QList<PreparedAttachment> prepared;
    for (const ExpenseAttachment& attachment : attachments) {
        if (!attachment.fileName || attachment.fileName->isEmpty()) continue;
        std::optional<QString> copy;
        try {
            copy = co_await _dependencies.copyImage(attachment.fileName);
        } catch (...) {
            log::warning(kExpenseLedgerMoveServiceTag, QStringLiteral("첨부 사본 실패: ") + describe(std::current_exception()));
        }
        // A photo memo is the user's own content: the move never drops one.
        if (!copy) {
            // When the third of three memos fails, the copies of the first two are discarded
            // before the move ends, as no row refers to them yet.
            discardCopies(prepared);
            throw ImageCopyFailure{};
        }
        prepared.append({attachment, *copy});
    }
    co_return prepared;
}

QCoro::Task<std::optional<QList<ExpenseAttachment>>> ExpenseLedgerMoveService::commitAttachments(const QList<PreparedAttachment>& prepared,
                                                                                                 const LedgerRef& target,
                                                                                                 const QString& targetCloudId) {
    QList<ExpenseAttachment> inserted;
    if (prepared.isEmpty()) co_return inserted;
    std::exception_ptr failed;
    std::shared_ptr<ExpenseAttachmentStore> store;
    try {
        store = _dependencies.attachmentStore(target);
        for (const PreparedAttachment& attachment : prepared) {
            ExpenseAttachment added = co_await store->insert(targetCloudId, attachment.copy);
            // Appended only after the insert has returned, so the list holds the rows to withdraw
            // and its size is the index of the first copy without a known row.
            inserted.append(added);
        }
    } catch (...) {
        failed = std::current_exception();
    }
    // The source keeps its own photo memos: they go with the source's
    // removal, so a move taken back later still finds them.
    if (!failed) co_return inserted;

    log::warning(kExpenseLedgerMoveServiceTag, QStringLiteral("첨부 이동 실패: ") + describe(failed));
    co_await withdrawAttachments(target, inserted);
    // Earlier copies go with their withdrawn rows. With three prepared and the second insert
    // failing, inserted holds one, so the copies at index 1 and 2 are discarded here.
    discardCopies(prepared, inserted.size());
    co_return std::nullopt;
}

QCoro::Task<void> ExpenseLedgerMoveService::withdrawAttachments(const LedgerRef& target, const QList<ExpenseAttachment>& inserted) {
    if (inserted.isEmpty()) co_return;
    // Soft-deleting an inserted memo removes its copy with it.
    for (const ExpenseAttachment& attachment : inserted) {
        // Each memo has its own try, so one that cannot be withdrawn does not keep the others from
        // it.
        try {
            co_await _dependencies.attachmentStore(target)->softDelete(attachment);
        } catch (...) {
            log::warning(kExpenseLedgerMoveServiceTag, QStringLiteral("첨부 이동 실패: ") + describe(std::current_exception()));
        }
    }
}

QCoro::Task<ExpenseLedgerMoveService::PreparedCopies> ExpenseLedgerMoveService::prepareCopies(const ExpenseLedgerMoveRequest& request,
                                                                                             const QString& sourceCloudId) {
    PreparedCopies copies;
    copies.image = co_await prepareImage(request.fields.imagePath);
    try {
        copies.attachments = co_await prepareAttachments(request.source, sourceCloudId);
    } catch (...) {
        // The receipt copy was made first and the caller has not received it yet, so it must be
        // discarded here or nobody would hold its path.
        discardCopy(copies.image.copy);
        throw;
    }
    co_return copies;
}

void ExpenseLedgerMoveService::discardCopies(const PreparedCopies& copies) {
    discardCopy(copies.image.copy);
    discardCopies(copies.attachments);
}

void ExpenseLedgerMoveService::discardCopy(const std::optional<QString>& copy) {
    if (!copy || copy->isEmpty()) return;
    // Clean-up is best effort: a copy that cannot be removed is logged and leaves the result of
    // the move as it is.
    try {
        _dependencies.discardImage(*copy);
    } catch (...) {
        log::warning(kExpenseLedgerMoveServiceTag, QStringLiteral("이미지 사본 정리 실패: ") + describe(std::current_exception()));
    }
}

void ExpenseLedgerMoveService::discardCopies(const QList<PreparedAttachment>& prepared, qsizetype from) {
    for (qsizetype index = from; index < prepared.size(); ++index) discardCopy(prepared[index].copy);
}

// ---- recovery ----

QCoro::Task<bool> ExpenseLedgerMoveService::judge(const LedgerMovePendingEntry& entry) {
    // The result tells whether the entry can be closed, not whether the move took place: a missing
    // target also gives true. False keeps the entry for a later try.
    bool targetThere = false;
    if (!entry.target.isShared()) {
        const Result<std::optional<qint64>> found = _dependencies.personal->findActiveLocalIdByCloudId(entry.targetCloudId);
        if (found.isFailure()) co_return false;
        targetThere = found.value().has_value();
    } else {
        const Result<std::optional<SharedExpense>> found = co_await _dependencies.shared->getByCloudId(entry.targetCloudId, *entry.target.sharedGroupId);
        if (found.isFailure()) co_return false;  // cannot tell: judged again next time
        targetThere = found.value().has_value();
    }
    // No target: the move never happened, the source stays.
    if (!targetThere) co_return true;

    // The target is there: the move is completed forward.
    std::optional<Result<void>> removed;
    if (entry.source.isShared()) {
        removed = co_await _dependencies.shared->deleteExpense(*entry.source.sharedGroupId, entry.sourceLocalId, SharedDeleteActivity::movedOut);
    } else {
        removed = _dependencies.personal->softDelete(entry.sourceLocalId);
    }
    // A source that is already gone counts as removed, which lets a recovery be repeated after an
    // earlier one got this far. The test reads the message text, so the wording of both removing
    // calls matters here.
    if (removed->isFailure() && !removed->message().contains(QStringLiteral("not found"))) co_return false;
    // A personal target is stored unpublished, and the move may have stopped before publishing it,
    // so that step is made up for here.
    if (!entry.target.isShared()) {
        const Result<std::optional<qint64>> targetId = _dependencies.personal->findActiveLocalIdByCloudId(entry.targetCloudId);
        if (targetId.isSuccess() && targetId.value()) (void)_dependencies.personal->publishDeferred(*targetId.value());
    }
    co_return true;
}

QCoro::Task<int> ExpenseLedgerMoveService::recoverPending() {
    const QList<LedgerMovePendingEntry> entries = _dependencies.journal->pending();
    if (entries.isEmpty()) co_return 0;
    int resolved = 0;
    for (const LedgerMovePendingEntry& entry : entries) {
        const QString key = inFlightKey(entry.source, entry.sourceLocalId);
        // A move (or a recovery) of the same source is under way.
        if (isInFlight(key)) continue;
        // The source is claimed while its entry is judged, so a move of the same expense started
        // meanwhile is refused with kInFlight.
        const InFlightClaim claim(inFlightKeys(), key);
        try {
            const bool judged = co_await judge(entry);
            if (judged) {
                _dependencies.journal->finish(entry.id);
                ++resolved;
            } else if (entry.createdAt && _dependencies.now().microsecondsSinceEpoch() - entry.createdAt->microsecondsSinceEpoch() > kJournalRetentionMicros) {
                // Reached when judge could not settle the entry and it is older than
                // kJournalRetentionMicros; one without createdAt does not expire. Only the journal
                // entry is closed, and it is not counted as resolved.
                log::warning(kExpenseLedgerMoveServiceTag, QStringLiteral("해소 불가 저널 폐기 (원본은 그대로): ") + QString::number(entry.id));
                _dependencies.journal->finish(entry.id);
            }
        } catch (...) {
            // An exception ends the work on this entry alone; it stays pending and the loop goes
            // on to the next.
            log::warning(kExpenseLedgerMoveServiceTag, QStringLiteral("미완결 이동 복구 실패(다음 기회에): ") + describe(std::current_exception()));
        }
    }
    if (resolved > 0) log::info(kExpenseLedgerMoveServiceTag, QStringLiteral("미완결 이동 ") + QString::number(resolved) + QStringLiteral("건 마무리"));
    co_return resolved;
}

}  // namespace quillet
