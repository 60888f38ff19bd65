#pragma once

#include "base/error.h"
#include "base/json_fwd.h"

#include <QString>

#include <exception>

namespace quillet {

// A backend write of a shared ledger that changed no row: the access rules
// filtered it, so it counts as refused.
class SharedLedgerRemoteNoRowsAffected : public Error {
public:
    explicit SharedLedgerRemoteNoRowsAffected(const QString& label)
        : Error(QStringLiteral("SharedLedgerRemoteNoRowsAffected(") + label + QLatin1Char(')')), _label(label) {}
    const QString& label() const { return _label; }

private:
    QString _label;
};

// The failure text of a shared-ledger write: "not_authorized: <prefix>" for a
// refusal (42501, row-level security, no row changed), "duplicate_unique:
// <prefix>" for a uniqueness conflict, else "<prefix>: <error>".
QString sharedLedgerWriteFailureMessage(const QString& prefix, const std::exception_ptr& error);

// Passes when the backend's answer to an update or soft delete is a list
// holding a row; anything else (an empty list, no value, a single map) means
// the access rules filtered the write, and raises
// SharedLedgerRemoteNoRowsAffected with the label ("<table> <operation>").
void ensureSharedRemoteRowsAffected(const nlohmann::ordered_json& rows, const QString& label);

bool isSharedLedgerNotAuthorized(const QString& message);
bool isSharedLedgerDuplicate(const QString& message);

}  // namespace quillet
