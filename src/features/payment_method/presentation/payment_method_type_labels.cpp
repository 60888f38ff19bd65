/*
 * Maps payment-method types to their display order, translated label and icon glyph name, and
 * supplies the word that marks a deleted method. Labels are looked up on each call, so they follow
 * the current language, while order and glyph names do not depend on it.
 */
#include "features/payment_method/presentation/payment_method_type_labels.h"

#include "l10n/app_language.h"

namespace quillet {

// The list is built on the first call and shared afterwards, so callers may keep the reference.
// The order is written out by hand: a new type has to be added here as well as to both switches
// below.
const QList<PaymentMethodType>& paymentMethodTypesInOrder() {
    static const QList<PaymentMethodType> types{PaymentMethodType::card,    PaymentMethodType::checkCard,
                                                PaymentMethodType::cash,    PaymentMethodType::account,
                                                PaymentMethodType::prepaid, PaymentMethodType::other};
    return types;
}

QString paymentMethodTypeLabel(PaymentMethodType type) {
    switch (type) {
        case PaymentMethodType::card:
            return tr3(QStringLiteral("신용카드"), QStringLiteral("クレジットカード"), QStringLiteral("Credit card"));
        case PaymentMethodType::checkCard:
            return tr3(QStringLiteral("체크카드"), QStringLiteral("デビットカード"), QStringLiteral("Debit card"));
        case PaymentMethodType::cash:
            return tr3(QStringLiteral("현금"), QStringLiteral("現金"), QStringLiteral("Cash"));
        case PaymentMethodType::account:
            return tr3(QStringLiteral("계좌·이체"), QStringLiteral("口座・振込"), QStringLiteral("Bank transfer"));
        case PaymentMethodType::prepaid:
            return tr3(QStringLiteral("선불·간편결제"), QStringLiteral("プリペイド・スマホ決済"),
                       QStringLiteral("Prepaid / mobile pay"));
        // Leaves the switch for the shared fallback, which also catches a value outside the enum.
        // With no default case, compilers can warn when a new type is left out.
        case PaymentMethodType::other:
            break;
    }
    return tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
}

// These are glyph names for the icon font, not text to show, so they must stay untranslated.
QString paymentMethodTypeIconName(PaymentMethodType type) {
    switch (type) {
        case PaymentMethodType::card: return QStringLiteral("credit_card");
        case PaymentMethodType::checkCard: return QStringLiteral("credit_score");
        case PaymentMethodType::cash: return QStringLiteral("payments");
        case PaymentMethodType::account: return QStringLiteral("account_balance");
        case PaymentMethodType::prepaid: return QStringLiteral("qr_code_2");
        case PaymentMethodType::other: break;
    }
    return QStringLiteral("more_horiz");
}

// Returned without brackets; callers that join it to a name add their own.
QString paymentMethodDeletedMark() {
    return tr3(QStringLiteral("삭제됨"), QStringLiteral("削除済み"), QStringLiteral("Deleted"));
}

}  // namespace quillet
