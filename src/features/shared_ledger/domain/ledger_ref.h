#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace quillet {

// Which ledger a screen works on: a shared ledger's group id, or none for
// the personal ledger.
struct LedgerRef {
    std::optional<QString> sharedGroupId;

    static LedgerRef personal() { return {}; }
    static LedgerRef shared(const QString& groupId) { return {groupId}; }
    bool isShared() const { return sharedGroupId.has_value(); }
    // "personal", or "shared(<group id>)".
    QString text() const {
        return sharedGroupId ? QStringLiteral("shared(") + *sharedGroupId + QLatin1Char(')') : QStringLiteral("personal");
    }
    bool operator==(const LedgerRef&) const = default;
    // Keys provider families.
    bool operator<(const LedgerRef& other) const { return sharedGroupId < other.sharedGroupId; }
};

enum class LedgerScope { personal, shared };

}  // namespace quillet

Q_DECLARE_METATYPE(quillet::LedgerRef)
