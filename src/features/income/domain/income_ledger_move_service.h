#pragma once

#include "base/result.h"
#include "core/time/instant.h"
#include "features/income/domain/income_ledger_move_fields.h"
#include "features/income/domain/income_move_journal.h"
#include "features/income/domain/income_move_source.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class PersonalIncomeMovePort;
class SharedIncomeRepository;

struct IncomeLedgerMoveRequest {
    IncomeMoveSource source;
    LedgerRef target;
    IncomeLedgerMoveFields fields;
    std::optional<QString> actorUserId;  // required for a shared target: it becomes the creator
};

struct IncomeLedgerMoveOutcome {
    bool operator==(const IncomeLedgerMoveOutcome&) const = default;
};

// Moves an income from one ledger to another: personal to shared, shared to
// personal, shared to shared. The target is written first and the source
// removed after it; a journal entry written before either records the move,
// so that an interruption in between is completed by the next move (the
// recovery pass runs at the start of every move). The target's cloud id is
// derived from the source's, so a retried move writes the same row.
//
// One move at a time in the whole application: the recovery judges every
// journal entry, so a second move would also judge the running one's.
// A failure carries one of the codes below or the message of the store step
// that failed. Only journal errors are raised.
class IncomeLedgerMoveService {
public:
    static inline const QString kInvalidRequest = QStringLiteral("income_move_invalid_request");
    static inline const QString kInFlight = QStringLiteral("income_move_in_flight");
    static inline const QString kSourceMissing = QStringLiteral("income_move_source_missing");
    static inline const QString kBothSidesUnknown = QStringLiteral("income_move_both_sides_unknown");

    struct Dependencies {
        std::shared_ptr<PersonalIncomeMovePort> personal;
        std::shared_ptr<SharedIncomeRepository> shared;
        std::shared_ptr<IncomeMoveJournal> journal;
        std::function<Instant()> now;
    };

    explicit IncomeLedgerMoveService(Dependencies dependencies);
    virtual ~IncomeLedgerMoveService() = default;

    // Virtual so that screen tests can answer each outcome.
    virtual QCoro::Task<Result<IncomeLedgerMoveOutcome>> move(IncomeLedgerMoveRequest request);
    // Judges the journal's unfinished entries and finishes the settled ones.
    QCoro::Task<void> recoverPending();

    // The name-based UUID of "income-ledger-move:" + the source's cloud id, lower case.
    static QString targetCloudIdFor(const QString& sourceCloudId);
    // "personal:<id>" or "shared(<group>):<local id>".
    static QString inFlightKey(const IncomeMoveSource& source);
    // Whether any income move is running, in any instance.
    static bool isAnyMoveInFlight();

private:
    using MoveResult = Result<IncomeLedgerMoveOutcome>;

    QCoro::Task<MoveResult> dispatch(const IncomeLedgerMoveRequest& request);
    QCoro::Task<std::optional<QString>> sourceCloudIdOf(const IncomeMoveSource& source);
    // Personal or shared to shared.
    QCoro::Task<MoveResult> intoSharedLedger(const IncomeLedgerMoveRequest& request, const QString& targetCloudId, qint64 journalId);
    // Shared to personal.
    QCoro::Task<MoveResult> intoPersonalLedger(const IncomeLedgerMoveRequest& request, const QString& targetCloudId, qint64 journalId);
    QCoro::Task<Result<void>> removeSource(const IncomeMoveSource& source);

    QCoro::Task<void> closeFailedMove(IncomeMovePendingEntry entry);
    // True when the entry is settled and may be finished.
    QCoro::Task<bool> judge(IncomeMovePendingEntry entry);

    Dependencies _dependencies;
};

}  // namespace quillet
