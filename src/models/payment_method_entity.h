#pragma once

#include "core/database/row.h"
#include "core/time/instant.h"
#include "models/payment_method_type.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// A card, cash, an account or another means of paying, named once and
// attached to expenses by id. Never removed, only soft-deleted, so that old
// expenses keep their method's name. The same record serves the personal
// table and the mirror of a shared ledger.
struct PaymentMethodEntity {
    QString id;  // a random UUID; also the row's cloud id
    QString name;
    PaymentMethodType type = PaymentMethodType::card;
    QStringList aliases;                // other names a receipt may use
    std::optional<qint64> alertAmount;  // spending target per target cycle
    int alertStartDay = 1;              // first day of the target cycle, 1 to 31
    int sortOrder = 0;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;
    std::optional<Instant> deletedAt;  // none for an active method

    bool isDeleted() const { return deletedAt.has_value(); }

    // The columns an insert or update writes (no cloud id, dirty flag or
    // source device: those keep their stored values or defaults).
    Row toMap() const;
    // Throws RecordFormatError for a row without a text id; malformed
    // aliases or times read as none.
    static PaymentMethodEntity fromMap(const Row& row);

    struct Changes {
        std::optional<QString> name;
        std::optional<PaymentMethodType> type;
        std::optional<QStringList> aliases;
        std::optional<qint64> alertAmount;
        bool clearAlertAmount = false;  // wins over alertAmount
        std::optional<int> alertStartDay;
        std::optional<int> sortOrder;
        std::optional<Instant> updatedAt;
    };
    // Id, creation and deletion times are always kept.
    PaymentMethodEntity copyWith(const Changes& changes) const;

    // Aliases and the creation and change times take no part.
    bool operator==(const PaymentMethodEntity& other) const;
};

// The `aliases` column: a JSON array of texts. Reading keeps the string
// elements trimmed and non-empty, in order; anything unreadable is no alias.
QStringList decodePaymentMethodAliases(const QVariant& stored);
// Trimmed, blanks dropped; none left is NULL. Non-ASCII is written as is.
QVariant encodePaymentMethodAliases(const QStringList& aliases);

}  // namespace quillet
