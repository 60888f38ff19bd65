/*
 * Runs short Korean, English and Japanese texts through the static text tests of the guard. One
 * test asks whether a text reads as a payment, the others whether it is income, a cancellation, a
 * transfer received, a card settlement, an investment or a mere announcement. Each table pairs a
 * text with its expected answer, and many rows differ by one word to show which word tips the
 * decision.
 */
#include "features/batch/domain/notification_payment_guard.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using Guard = NotificationPaymentGuard;

TEST(NotificationPaymentGuardTest, APaymentNeedsAnAmountWithACurrencyMarkAndAPaymentWord) {
    struct Case {
        QString text;
        bool payment;
    };
    // Either half alone fails: "5,600원" has no payment word and "결제" has no amount. A number may
    // carry a unit before its mark, as in "3만원". The last row has a proper amount, but its word
    // means a deposit and does not count as a payment.
    const Case cases[] = {
        {"", false},
        {"5,600원", false},
        {"결제", false},
        {"스타벅스 5,600원 결제", true},
        {"3만원 승인", true},
        {"USD 12.50 charged", true},
        {"usd 12.50 charged", true},  // the amount pattern ignores case
        {"$12.50 charged", true},
        {"12.50 charged", false},  // a bare number is no amount
        {"₩ 12,000 Payment approved", true},
        {"¥1,200 PAID", true},  // the word test lower-cases the text
        {"ローソン 1,200円 決済", true},
        {"JPY 500 利用", true},
        {"5,600원 입금", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Guard::hasPaymentPattern(c.text), c.payment) << c.text.toStdString();
}

TEST(NotificationPaymentGuardTest, EachNonExpenseReasonInItsOrder) {
    struct Case {
        QString text;
        // No value means that none of the reasons applied, which does not by itself make the text
        // a payment.
        std::optional<QString> reason;
    };
    // Order matters when a text fits two reasons. "입금 취소 5,000원" holds both a deposit and a
    // cancellation and is reported as income.
    const Case cases[] = {
        {"", std::nullopt},
        {"스타벅스 5,600원 승인", std::nullopt},
        {"급여 2,500,000원 입금", "INCOME"},
        {"Salary credited", "INCOME"},
        {"입금 취소 5,000원", "INCOME"},  // income is tested first
        {"Refund of $12.00", "CANCELLATION"},
        {"REFUNDED $12.00", "CANCELLATION"},
        {"승인취소 12,000원", "CANCELLATION"},
        {"취소 완료", "CANCELLATION"},
        {"취소  완료", "CANCELLATION"},  // two blanks: the pattern, not the word list
        {"결제가 취소되었습니다", "CANCELLATION"},
        {"송금을 취소했어요", "CANCELLATION"},
        {"승인 거절 12,000원", "CANCELLATION"},
        {"支払いを取消しました", "CANCELLATION"},
        {"친구님이 30,000원을 보냈어요", "INCOMING_TRANSFER"},
        {"송금받기", "INCOMING_TRANSFER"},
        {"송금을 받아주세요", "INCOMING_TRANSFER"},
        {"테스트카드 대금 출금 150,000원", "SETTLEMENT_STATEMENT"},
        {"테스트카드 자동이체 출금 150,000원", "SETTLEMENT_STATEMENT"},
        {"카드 결제일 자동이체 통장", "SETTLEMENT_STATEMENT"},
        {"Your card statement is ready", "SETTLEMENT_STATEMENT"},
        {"今月の請求書", "SETTLEMENT_STATEMENT"},
        {"코인 매수 체결", "INVESTMENT_NON_EXPENSE"},
        {"Stock bought: 3 shares", "INVESTMENT_NON_EXPENSE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Guard::nonExpenseReason(c.text), c.reason) << c.text.toStdString();
        // The yes or no answer must agree with the reason: true exactly when there is one.
        EXPECT_EQ(Guard::isDefinitelyNonExpenseNotification(c.text), c.reason.has_value()) << c.text.toStdString();
    }
}

TEST(NotificationPaymentGuardTest, ACardAutoDebitIsASettlementOnlyWithoutAPaymentMadeNow) {
    struct Case {
        QString text;
        bool settlement;
    };
    // A card word needs an account movement beside it, such as an automatic transfer or a
    // withdrawal. A word for paying now then overrules both: adding "결제" to the first kind of text
    // turns the answer to false. "결제일" begins with the same letters but does not overrule.
    const Case cases[] = {
        {"테스트카드 자동이체 출금 150,000원", true},
        {"신한카드 출금 → 국민은행 계좌", true},
        {"자동 출금 하나카드 통장", true},
        {"테스트카드 자동이체 승인 12,000원", false},  // "승인": paid now
        {"테스트카드 자동이체 출금 결제 12,000원", false},
        {"테스트카드 자동이체 출금 사용 완료", false},
        {"카드 결제일 자동이체 통장", true},  // "결제일" names the bill
        {"테스트카드 이체 안내", false},     // no account movement named
    };
    for (const Case& c : cases) EXPECT_EQ(Guard::hasSettlementStatementPattern(c.text), c.settlement) << c.text.toStdString();
}

TEST(NotificationPaymentGuardTest, AnnouncementsHaveNoticeCuesAndNoPaymentWord) {
    struct Case {
        QString text;
        bool announcement;
    };
    // A link or a notice word is needed first, so the weather line fails with neither. A payment
    // word then cancels the cue: the same link is an announcement with "unpaid invoice" but not
    // with "invoice paid".
    const Case cases[] = {
        {"", false},
        {"이벤트 안내 https://example.com", true},
        {"WWW.EXAMPLE.COM 에서 확인", true},
        {"쿠폰 사용 기간 안내", true},  // "사용" alone is not this test's payment word
        {"수신거부 080-000-0000", true},
        {"포인트 지급이 완료되었습니다", true},
        {"https://example.com 결제 완료", false},
        {"https://example.com invoice paid", false},
        {"https://example.com unpaid invoice", true},  // "paid" only as a whole word
        {"https://example.com present", true},         // nor "sent"
        {"https://example.com 충전 안내", false},
        {"오늘의 날씨", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Guard::hasInformationalAnnouncementPattern(c.text), c.announcement) << c.text.toStdString();
}

}  // namespace
}  // namespace quillet::test
