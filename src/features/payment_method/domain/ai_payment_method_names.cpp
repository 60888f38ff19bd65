/*
 * Turns payment methods into the name strings given to an AI, and a name it answers with back into
 * a method id. Both directions skip deleted methods, and the way back ignores case and separators.
 */
#include "features/payment_method/domain/ai_payment_method_names.h"

#include <QRegularExpression>

namespace quillet {

namespace {

QString normalizedMethodName(const QString& name) {
    // With these removed, "My-Card (A)" and "my card a" both become "mycarda".
    static const QRegularExpression separators(QStringLiteral("[\\s\\-_()\\[\\]./·,]"));
    QString normalized = name.toLower();
    normalized.remove(separators);
    return normalized.trimmed();
}

}  // namespace

QStringList buildAiPaymentMethodNames(const QList<PaymentMethodEntity>& methods) {
    QStringList names;
    for (const PaymentMethodEntity& method : methods) {
        if (method.isDeleted()) continue;
        const QString name = method.name.trimmed();
        if (name.isEmpty()) continue;
        QStringList aliases;
        for (const QString& alias : method.aliases) {
            const QString trimmed = alias.trimmed();
            if (!trimmed.isEmpty() && trimmed != name) aliases.append(trimmed);
        }
        names.append(aliases.isEmpty() ? name : name + QStringLiteral(" (") + aliases.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return names;
}

std::optional<QString> resolvePaymentMethodIdByName(const std::optional<QString>& name,
                                                    const QList<PaymentMethodEntity>& methods) {
    if (!name) return std::nullopt;
    const QString wanted = normalizedMethodName(*name);
    // A name made only of separators is empty by now and would otherwise match a method whose name
    // normalises to nothing.
    if (wanted.isEmpty()) return std::nullopt;
    for (const PaymentMethodEntity& method : methods) {
        if (!method.isDeleted() && normalizedMethodName(method.name) == wanted) return method.id;
    }
    // A separate pass, so that a later method's name beats an earlier method's alias: if the first
    // has the alias "Blue" and the second is named "Blue", the second wins.
    for (const PaymentMethodEntity& method : methods) {
        if (method.isDeleted()) continue;
        for (const QString& alias : method.aliases) {
            if (normalizedMethodName(alias) == wanted) return method.id;
        }
    }
    return std::nullopt;
}

}  // namespace quillet
