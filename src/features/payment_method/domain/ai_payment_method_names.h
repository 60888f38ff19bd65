#pragma once

#include "features/payment_method/domain/payment_method_entity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// The names sent to the AI so that it can pick a method: per live method its
// trimmed name, followed by " (alias, alias)" for the aliases that are not
// blank and differ from it. Methods with a blank name are skipped.
QStringList buildAiPaymentMethodNames(const QList<PaymentMethodEntity>& methods);

// The id of the live method that the AI's name stands for: first by name,
// then by alias, both compared normalised (lower case, without blanks and
// the punctuation "-_()[]./·,"). None for no or a blank name, or no match.
std::optional<QString> resolvePaymentMethodIdByName(const std::optional<QString>& name,
                                                    const QList<PaymentMethodEntity>& methods);

}  // namespace quillet
