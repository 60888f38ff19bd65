/*
 * Builds the row an income becomes in its target ledger, from the edited values and the id it is
 * given. Each function sets what its own ledger needs, and takeMovedValues() fills the fields both
 * kinds share.
 */
#include "features/income/domain/income_ledger_move_mapper.h"

#include "core/text/optional_text.h"

namespace quillet {

namespace {

// The values both kinds of target take from the moved income alike.
template <typename Target>
void takeMovedValues(Target& income, const IncomeLedgerMoveFields& fields, const Instant& now) {
    income.amount = fields.amount;
    // Milliseconds since the epoch name the same moment whatever time zone the QDateTime carries.
    income.date = fields.date.toMSecsSinceEpoch();
    income.source = trimmedTextOrNone(fields.source);
    income.memo = trimmedTextOrNone(fields.memo);
    income.isFixedIncome = fields.isFixedIncome;
    // The move counts as the row's creation; the source row's own times are not among the fields.
    income.createdAt = now;
    income.updatedAt = now;
}

}  // namespace

SharedIncome IncomeLedgerMoveMapper::toShared(const QString& targetCloudId, const QString& actorUserId, const IncomeLedgerMoveFields& fields,
                                              const QString& targetGroupId, const Instant& now) {
    SharedIncome income;
    income.groupId = targetGroupId;
    income.sharedIncomeCategoryId = fields.categoryId;
    income.createdByUserId = actorUserId;
    takeMovedValues(income, fields, now);
    income.cloudId = targetCloudId;
    return income;
}

Income IncomeLedgerMoveMapper::toPersonal(const IncomeLedgerMoveFields& fields, const QString& targetCloudId, const Instant& now) {
    Income income;
    income.id = targetCloudId;
    income.categoryId = fields.categoryId;
    takeMovedValues(income, fields, now);
    return income;
}

}  // namespace quillet
