#pragma once

#include "features/shared_ledger/domain/ledger_scope.h"

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

#include <optional>

namespace quillet {

// Which ledger a screen works on: a shared ledger's group id, or none for
// the personal ledger. Any present id is shared, the empty one included (a
// chooser uses it as a placeholder).
struct LedgerRef {
    std::optional<QString> sharedGroupId;

    static LedgerRef personal() { return {}; }
    static LedgerRef shared(const QString& groupId) { return {groupId}; }
    bool isShared() const { return sharedGroupId.has_value(); }
    LedgerScope scope() const { return isShared() ? LedgerScope::shared : LedgerScope::personal; }
    // "personal", or "shared(<group id>)".
    QString toString() const {
        return sharedGroupId ? QStringLiteral("shared(") + *sharedGroupId + QLatin1Char(')') : QStringLiteral("personal");
    }
    bool operator==(const LedgerRef&) const = default;
    // Keys the ordered provider families.
    bool operator<(const LedgerRef& other) const { return sharedGroupId < other.sharedGroupId; }
};

// By the group id alone, so references key hashed maps; the personal
// reference hashes apart from the empty shared one.
inline size_t qHash(const LedgerRef& ledger, size_t seed = 0) noexcept {
    return ledger.sharedGroupId ? ::qHash(*ledger.sharedGroupId, seed) : seed ^ size_t(0x9e3779b9u);
}

}  // namespace quillet

Q_DECLARE_METATYPE(quillet::LedgerRef)
