/*
 * Sorts the failures of shared-ledger writes into refused, duplicate and other, and carries the
 * sort inside the message text. sharedLedgerWriteFailureMessage puts a marker word in front, and
 * the two tests at the end look for that same word. ensureSharedRemoteRowsAffected raises one of
 * the refusals.
 */
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"

#include "base/json.h"
#include "base/result.h"
#include "platform/backend/backend_errors.h"

namespace quillet {

namespace {
const QString kNotAuthorized = QStringLiteral("not_authorized");
const QString kDuplicate = QStringLiteral("duplicate_unique");
}  // namespace

QString sharedLedgerWriteFailureMessage(const QString& prefix, const std::exception_ptr& error) {
    try {
        // A null pointer throws nothing and falls through to the last return.
        if (error) std::rethrow_exception(error);
    } catch (const SharedLedgerRemoteNoRowsAffected&) {
        return kNotAuthorized + QStringLiteral(": ") + prefix;
    } catch (const BackendError& backendError) {
        // Lowered because the markers searched for are in small letters; the code is joined in, so
        // a marker there counts too.
        const QString both = (backendError.code() + QLatin1Char(' ') + backendError.message()).toLower();
        if (backendError.code() == QLatin1String("42501") || both.contains(QLatin1String("row-level security")) ||
            both.contains(kNotAuthorized)) {
            return kNotAuthorized + QStringLiteral(": ") + prefix;
        }
        if (backendError.code() == QLatin1String("23505") || both.contains(QLatin1String("duplicate key value"))) {
            return kDuplicate + QStringLiteral(": ") + prefix;
        }
    } catch (...) {
    }
    return prefix + QStringLiteral(": ") + describeException(error);
}

void ensureSharedRemoteRowsAffected(const Json& rows, const QString& label) {
    if (!rows.is_array() || rows.empty()) throw SharedLedgerRemoteNoRowsAffected(label);
}

bool isSharedLedgerNotAuthorized(const QString& message) { return message.contains(kNotAuthorized); }
bool isSharedLedgerDuplicate(const QString& message) { return message.contains(kDuplicate); }

}  // namespace quillet
