/*
 * Lists payment methods by name and finds a method's id from such a name.
 * buildAiPaymentMethodNames gives one text per usable method, with its aliases in brackets.
 * resolvePaymentMethodIdByName compares normalised forms on both sides, so case, whitespace and
 * the listed separators make no difference.
 */
#include "services/ai_payment_method_names.h"

namespace quillet {

namespace {

// White space and line terminators as JavaScript's \s knows them; Qt's own
// \s (without Unicode properties) would miss the no-break and ideographic spaces.
bool isScriptWhiteSpace(QChar c) {
    switch (c.unicode()) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x2028: case 0x2029: case 0xFEFF:
        return true;
    default:
        // The cases above have other categories: U+FEFF, for one, counts as a format character.
        return c.category() == QChar::Separator_Space;
    }
}

bool isNameSeparator(QChar c) {
    switch (c.unicode()) {
    case '-': case '_': case '(': case ')': case '[': case ']': case '.': case '/': case ',': case 0x00B7:
        return true;
    default:
        return false;
    }
}

}  // namespace

// "Visa (Gold)-1" becomes "visagold1"; a name of nothing but separators becomes empty.
QString normalizePaymentMethodName(const QString& name) {
    const QString lower = name.toLower();
    QString normalized;
    normalized.reserve(lower.size());
    for (const QChar c : lower) {
        if (!isScriptWhiteSpace(c) && !isNameSeparator(c)) normalized.append(c);
    }
    return normalized.trimmed();
}

QStringList buildAiPaymentMethodNames(const QList<PaymentMethodEntity>& methods) {
    QStringList names;
    for (const PaymentMethodEntity& method : methods) {
        if (method.isDeleted()) continue;
        const QString name = method.name.trimmed();
        if (name.isEmpty()) continue;
        QStringList aliases;
        for (const QString& alias : method.aliases) {
            const QString trimmed = alias.trimmed();
            // Compared exactly, so "Visa" with the aliases "visa" and " Visa " gives "Visa
            // (visa)".
            if (!trimmed.isEmpty() && trimmed != name) aliases.append(trimmed);
        }
        names.append(aliases.isEmpty() ? name : name + QStringLiteral(" (") + aliases.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return names;
}

std::optional<QString> resolvePaymentMethodIdByName(const std::optional<QString>& name,
                                                    const QList<PaymentMethodEntity>& methods) {
    if (!name) return std::nullopt;
    const QString wanted = normalizePaymentMethodName(*name);
    // Otherwise a name such as "-" would match any method whose own name also normalises to
    // nothing.
    if (wanted.isEmpty()) return std::nullopt;
    // Names are tried over the whole list before any alias, so an earlier method's alias cannot
    // win over a later method's own name. Among equal names the first in the list wins.
    for (const PaymentMethodEntity& method : methods) {
        if (!method.isDeleted() && normalizePaymentMethodName(method.name) == wanted) return method.id;
    }
    for (const PaymentMethodEntity& method : methods) {
        if (method.isDeleted()) continue;
        for (const QString& alias : method.aliases) {
            if (normalizePaymentMethodName(alias) == wanted) return method.id;
        }
    }
    return std::nullopt;
}

}  // namespace quillet
