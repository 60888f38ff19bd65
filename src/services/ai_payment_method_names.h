#pragma once

#include "models/payment_method_entity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// The names sent to the AI so that it can pick a method: per active method
// its trimmed name, followed by " (alias, alias)" for the aliases that are
// not blank and differ from it exactly. Methods with a blank name are skipped.
QStringList buildAiPaymentMethodNames(const QList<PaymentMethodEntity>& methods);

// Lower case without white space of any script (no-break and ideographic
// spaces too) and without the separators - _ ( ) [ ] . / · and the comma,
// so that "Shinhan_Card (1234)" and "shinhancard1234" compare equal.
QString normalizePaymentMethodName(const QString& name);

// The id of the active method that the AI's name stands for: first by name,
// then by alias, both compared normalised; among equals the first in the
// list. None for no or a blank name, or no match.
std::optional<QString> resolvePaymentMethodIdByName(const std::optional<QString>& name,
                                                    const QList<PaymentMethodEntity>& methods);

}  // namespace quillet
