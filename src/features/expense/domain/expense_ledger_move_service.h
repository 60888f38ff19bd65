#pragma once

#include "base/result.h"
#include "core/time/instant.h"
#include "features/expense_image/domain/expense_attachment.h"
#include "features/expense_image/domain/expense_attachment_store.h"
#include "features/expense/domain/expense_ledger_move_fields.h"
#include "features/expense/domain/expense_move_journal.h"
#include "features/expense/domain/personal_ledger_move_port.h"
#include "features/expense/domain/shared_ledger_move_port.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

struct ExpenseLedgerMoveRequest {
    LedgerRef source;
    LedgerRef target;
    qint64 localId = 0;  // in the source ledger
    ExpenseLedgerMoveFields fields;
    std::optional<QString> actorUserId;  // required for a shared target: it becomes the creator
};

struct ExpenseLedgerMoveOutcome {
    // The expense named a receipt that is not on this device: the target has none.
    bool imageDropped = false;
    bool operator==(const ExpenseLedgerMoveOutcome&) const = default;
};

// Moves an expense from one ledger to another: personal to shared, shared to
// personal, shared to shared. The target is written first and the source
// removed after it; a journal entry written before either records the move,
// so that an interruption in between is completed by the next move (the
// recovery pass runs at the start of every move). The target's cloud id is
// derived from the source's, so a retried move writes the same row.
//
// A failure carries one of the codes below, or the message and cause of the
// port step that failed. Only journal errors are raised.
class ExpenseLedgerMoveService {
public:
    static inline const QString kInvalidRequest = QStringLiteral("ledger_move_invalid_request");
    static inline const QString kInFlight = QStringLiteral("ledger_move_in_flight");
    static inline const QString kSourceMissing = QStringLiteral("ledger_move_source_missing");
    static inline const QString kImageCopyFailed = QStringLiteral("ledger_move_image_copy_failed");
    static inline const QString kBothSidesUnknown = QStringLiteral("ledger_move_both_sides_unknown");
    // An unresolved entry older than this is dropped, both ledgers left as they are.
    static constexpr qint64 kJournalRetentionMicros = 14LL * 24 * 60 * 60 * 1'000'000;

    // A copy of a receipt or photo memo for the target; none when the file
    // is not on this device; throws when copying fails.
    using CopyImage = std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> storedName)>;
    using DiscardImage = std::function<void(const QString& copyName)>;
    using AttachmentStoreLookup = std::function<std::shared_ptr<ExpenseAttachmentStore>(const LedgerRef& ledger)>;

    struct Dependencies {
        std::shared_ptr<PersonalLedgerMovePort> personal;
        std::shared_ptr<SharedLedgerMovePort> shared;
        std::shared_ptr<ExpenseMoveJournal> journal;
        CopyImage copyImage;
        DiscardImage discardImage;
        AttachmentStoreLookup attachmentStore;
        std::function<Instant()> now;
    };

    explicit ExpenseLedgerMoveService(Dependencies dependencies);
    virtual ~ExpenseLedgerMoveService() = default;

    // Virtual so that screen tests can answer each outcome.
    virtual QCoro::Task<Result<ExpenseLedgerMoveOutcome>> move(ExpenseLedgerMoveRequest request);
    // Resolves the journal's unfinished moves; the number resolved.
    QCoro::Task<int> recoverPending();

    // The name-based UUID of "ledger-move:" + the source's cloud id.
    static QString targetCloudIdFor(const QString& sourceCloudId);
    // "personal:42": one move per source expense at a time, across all instances.
    static QString inFlightKey(const LedgerRef& source, qint64 localId);
    static bool isInFlight(const QString& key);

private:
    struct PreparedImage {
        bool dropped = false;
        std::optional<QString> copy;
    };
    struct PreparedAttachment {
        ExpenseAttachment source;
        QString copy;
    };
    // The receipt and photo-memo copies made before the target is written.
    struct PreparedCopies {
        PreparedImage image;
        QList<PreparedAttachment> attachments;
    };
    struct MoveIds {
        QString sourceCloudId;
        QString targetCloudId;
        qint64 journalId = 0;
    };
    using MoveResult = Result<ExpenseLedgerMoveOutcome>;

    QCoro::Task<MoveResult> dispatch(const ExpenseLedgerMoveRequest& request);
    // Personal or shared to shared.
    QCoro::Task<MoveResult> intoSharedLedger(const ExpenseLedgerMoveRequest& request, const MoveIds& ids);
    // Shared to personal.
    QCoro::Task<MoveResult> intoPersonalLedger(const ExpenseLedgerMoveRequest& request, const MoveIds& ids);

    QCoro::Task<std::optional<QString>> sourceCloudIdOf(const ExpenseLedgerMoveRequest& request);
    // None when the shared source is there; else the failure of the move.
    QCoro::Task<std::optional<Failure>> verifySharedSource(const QString& groupId, qint64 localId);
    // A copy that cannot be made fails the move; copies made so far are removed again.
    QCoro::Task<PreparedCopies> prepareCopies(const ExpenseLedgerMoveRequest& request, const QString& sourceCloudId);
    QCoro::Task<PreparedImage> prepareImage(const std::optional<QString>& imagePath);
    QCoro::Task<QList<PreparedAttachment>> prepareAttachments(const LedgerRef& source, const QString& sourceCloudId);
    // The target's new attachments; none when an insert failed and the ones
    // made so far were taken back.
    QCoro::Task<std::optional<QList<ExpenseAttachment>>> commitAttachments(const QList<PreparedAttachment>& prepared,
                                                                           const LedgerRef& target, const QString& targetCloudId);
    // After the target row was taken back: its attachments go too.
    QCoro::Task<void> withdrawAttachments(const LedgerRef& target, const QList<ExpenseAttachment>& inserted);
    void discardCopy(const std::optional<QString>& copy);
    void discardCopies(const QList<PreparedAttachment>& prepared, qsizetype from = 0);
    void discardCopies(const PreparedCopies& copies);

    QCoro::Task<void> resolveFailedMove(LedgerMovePendingEntry entry);
    QCoro::Task<bool> judge(const LedgerMovePendingEntry& entry);

    Dependencies _dependencies;
};

}  // namespace quillet
