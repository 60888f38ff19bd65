#pragma once

#include <QString>

#include <optional>

namespace quillet {

// Tests on the text of a captured payment notification, in Korean, Japanese
// and English wording: does it show a payment, is it surely no expense, is
// it an announcement. Pure; never fails. Word lists match as plain
// substrings of the lower-cased text; patterns search the text unchanged.
class NotificationPaymentGuard {
public:
    // An amount (with a currency sign, code, "원" or "円") and a payment word.
    static bool hasPaymentPattern(const QString& text);

    static bool isDefinitelyNonExpenseNotification(const QString& text);
    // The first of "INCOME", "CANCELLATION", "INCOMING_TRANSFER",
    // "SETTLEMENT_STATEMENT", "INVESTMENT_NON_EXPENSE" that applies, tested
    // in that order.
    static std::optional<QString> nonExpenseReason(const QString& text);

    static bool hasIncomePattern(const QString& text);
    static bool hasCancellationNonExpensePattern(const QString& text);
    static bool hasIncomingTransferPattern(const QString& text);
    // A bill, statement or scheduled debit rather than a payment made now.
    static bool hasSettlementStatementPattern(const QString& text);
    static bool hasInvestmentNonExpensePattern(const QString& text);
    // Links or notice wording, and no payment word.
    static bool hasInformationalAnnouncementPattern(const QString& text);

private:
    // A card bill paid by automatic debit from an account.
    static bool hasCardAutoDebitSettlementPattern(const QString& text);
};

}  // namespace quillet
