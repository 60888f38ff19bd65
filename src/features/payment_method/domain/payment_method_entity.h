#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// A card, cash or account of the personal ledger, as far as the AI reading
// of payments needs it: the names by which a receipt or notification may
// call it.
struct PaymentMethodEntity {
    QString id;
    QString name;
    QStringList aliases;
    std::optional<QString> deletedAt;  // none for a live method

    bool isDeleted() const { return deletedAt.has_value(); }
};

}  // namespace quillet
