/*
 * Turns a payment-method item into the finished strings of its card. Whether the item has a cycle
 * decides both the label over the amount and the footer: a date span with one, a hint to turn on
 * the target alert without. Nothing is cached, so a language change needs a new call.
 */
#include "features/payment_method/presentation/payment_method_card_texts.h"

#include "core/currency/currency_formatter.h"
#include "core/rounding.h"
#include "features/payment_method/presentation/payment_method_type_labels.h"
#include "l10n/app_language.h"

namespace quillet {

// Only the day is padded to two digits: 12 November gives 11.12, and 5 November gives 11.05.
QString paymentMethodCycleDate(const QDate& date) {
    return QString::number(date.month()) + QLatin1Char('.') + QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

PaymentMethodCardTexts paymentMethodCardTexts(const PaymentMethodItem& item, const CurrencyFormatter& formatter) {
    PaymentMethodCardTexts texts;
    const PaymentMethodEntity& method = item.method;
    texts.name = method.name;
    texts.typeLabel = paymentMethodTypeLabel(method.type);
    texts.iconName = paymentMethodTypeIconName(method.type);
    // Both ends are required, since the footer dereferences both.
    const bool hasCycle = item.cycleStart && item.cycleEnd;
    texts.totalLabel = hasCycle ? tr3(QStringLiteral("이번 주기"), QStringLiteral("今回のサイクル"), QStringLiteral("This cycle"))
                                : tr3(QStringLiteral("전체 합계"), QStringLiteral("累計"), QStringLiteral("All-time total"));
    texts.amount = formatter.format(qint64(roundHalfAwayFromZero(item.spent)));
    if (method.alertAmount) texts.amount += QStringLiteral(" / ") + formatter.format(*method.alertAmount);
    // Meeting the target exactly counts. The unrounded amount is compared, so 499.6 spent against
    // 500 is not reached although the card shows it rounded. A target of 0 is displayed but can't
    // be reached.
    texts.targetReached = method.alertAmount && *method.alertAmount > 0 && item.spent >= double(*method.alertAmount);
    texts.progress = item.progress();
    if (hasCycle) {
        const QString separator =
            currentLanguage() == AppLanguage::English ? QStringLiteral(" – ") : QStringLiteral(" ~ ");
        texts.footer = paymentMethodCycleDate(item.cycleStart->date()) + separator +
                       paymentMethodCycleDate(item.cycleEnd->date());
    } else {
        texts.footer = tr3(QStringLiteral("목표 알림을 켜면 주기별 합계로 바뀌어요"),
                           QStringLiteral("目標通知をオンにするとサイクル別の合計に切り替わります"),
                           QStringLiteral("Turn on the target alert to switch to per-cycle totals"));
    }
    return texts;
}

}  // namespace quillet
