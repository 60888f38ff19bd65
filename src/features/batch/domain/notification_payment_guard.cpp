/*
 * Classifies notification text with word lists and regular expressions. The payment test and the
 * non-expense tests are independent, and one text can pass both, so a positive payment test alone
 * does not settle that money was spent. The non-expense reasons are tried in a fixed order and the
 * first match names the reason. The announcement test uses its own, narrower payment words.
 * Patterns are compiled on first use and then shared by later calls.
 */
#include "features/batch/domain/notification_payment_guard.h"

#include "core/text/ecma_regex.h"

#include <QList>
#include <QStringList>

namespace quillet {

namespace {

// Only the text is lower-cased, so a list entry with a capital letter could never match. A word is
// also found inside a longer one.
bool containsAnyWord(const QString& text, const QStringList& words) {
    const QString lower = text.toLower();
    for (const QString& word : words)
        if (lower.contains(word)) return true;
    return false;
}

// The case flag applies to the whole list. Callers hold the result in a function-local static, so
// the patterns are compiled once.
QList<QRegularExpression> compiled(const QStringList& patterns, bool caseInsensitive = false) {
    QList<QRegularExpression> regexes;
    for (const QString& pattern : patterns) regexes.append(ecmaRegex(pattern, caseInsensitive));
    return regexes;
}

bool matchesAny(const QString& text, const QList<QRegularExpression>& patterns) {
    for (const QRegularExpression& pattern : patterns)
        if (pattern.match(text).hasMatch()) return true;
    return false;
}

// Every word is kept in lower case, so the lower-cased text is searched as is.
const QStringList kPaymentWords{
    "승인", "결제", "사용되었", "사용완료", "사용 완료", "사용", "출금", "이체", "송금", "보냈습니다", "납부", "자동납부",
    "충전완료", "충전 완료", "구매완료", "구매 완료", "決済", "承認", "出金", "送金", "振込", "送りました", "支払", "引落",
    "チャージ", "利用", "charged", "approved", "payment", "paid", "sent", "transferred", "withdrawn", "purchase"};

const QStringList kIncomeWords{"입금", "받았습니다", "받으셨습니다", "들어왔습니다", "受け取りました", "入金",
                               "給与", "received", "deposit", "credited", "salary"};

// The Korean "취소" is listed only together with another word, so "취소 수수료 결제", a payment of a
// cancellation fee, is not taken for a cancellation.
const QStringList kCancellationWords{
    "매출취소", "매출 취소", "승인취소", "승인 취소", "결제취소", "결제 취소", "사용취소", "사용 취소",
    "출금취소", "출금 취소", "출금이 취소", "자동출금 취소", "자동 출금 취소", "이체취소", "이체 취소", "이체가 취소",
    "자동이체 취소", "자동 이체 취소", "송금취소", "송금 취소", "송금이 취소", "송금을 취소", "취소완료", "취소 완료",
    "거절", "승인거절", "결제거절", "환불", "取消", "拒否", "返金", "declined", "rejected", "cancelled",
    "canceled", "voided", "refund", "refunded"};

// Many of these phrases contain a payment word, such as "결제" in "결제대금". Hence a bill can pass
// hasPaymentPattern, and this list is what tells it apart.
const QStringList kSettlementWords{
    "카드대금", "카드 대금", "결제대금", "결제 대금", "이용대금", "이용 대금", "결제예정", "결제 예정", "결제일 안내",
    "출금예정", "출금 예정", "납부예정", "납부 예정", "자동이체예정", "자동이체 예정", "자동납부예정", "자동납부 예정",
    "청구서", "명세서", "요금안내서", "요금 안내서", "청구요금", "청구 요금", "서비스별 청구요금", "납부하실 요금",
    "납부하실 금액", "납부정보", "납부 정보", "출금(승인)예정일", "출금(승인) 예정일", "승인예정일", "승인 예정일",
    "청구금액", "청구 금액", "이번달 결제금액", "이번 달 결제금액", "이번달 이용금액", "이번 달 이용금액", "대금명세서",
    "대금 명세서", "利用代金", "請求書", "明細書", "支払予定", "引落予定", "card statement", "billing statement",
    "monthly statement", "payment due", "scheduled payment", "amount due", "card bill"};

const QStringList kInvestmentWords{
    "구매인증", "매수", "매도", "보유주식", "수익률", "포트폴리오", "평가금액", "주가", "가상자산", "코인 매수",
    "코인매수", "코인 매도", "코인매도", "코인 구매", "코인구매", "보유코인", "코인 보유", "코인 수익률", "증권 알림",
    "증권알림", "투자 알림", "투자알림", "fund purchase", "stock purchase", "stock bought", "securities alert",
    "crypto purchase", "crypto bought"};

// The announcement test's own payment words: no bare "사용", "paid" or
// "sent" (those two are tested as whole words), and "충전" on its own.
const QStringList kAnnouncementPaymentWords{
    "승인", "결제", "출금", "이체", "송금", "보냈습니다", "납부", "사용완료", "사용 완료", "사용되었", "충전", "구매완료",
    "구매 완료", "決済", "承認", "出金", "送金", "振込", "支払", "引落", "利用", "チャージ", "送りました", "approved",
    "charged", "payment", "withdrawn", "transferred", "purchase"};

}  // namespace

// Amount and word may stand anywhere in the text: "3만원 결제" passes, "결제" alone does not. "₩12,000
// 승인취소" passes too, because it contains "승인"; nonExpenseReason is what reports it as a
// cancellation.
bool NotificationPaymentGuard::hasPaymentPattern(const QString& text) {
    static const QRegularExpression amount = ecmaRegex(
        QStringLiteral(R"re((₩\s*(\d{1,3}(,\d{3})*|\d+)|¥\s*(\d{1,3}(,\d{3})*|\d+)|\$\s*(\d{1,3}(,\d{3})*|\d+)(\.\d{1,2})?|(\d{1,3}(,\d{3})*|\d+)(만)?원|(\d{1,3}(,\d{3})*|\d+)円|(KRW|JPY|USD)\s*(\d{1,3}(,\d{3})*|\d+)(\.\d{1,2})?))re"),
        true);
    return amount.match(text).hasMatch() && containsAnyWord(text, kPaymentWords);
}

bool NotificationPaymentGuard::isDefinitelyNonExpenseNotification(const QString& text) {
    return nonExpenseReason(text).has_value();
}

// The order matters when several tests match: "환불 입금 5,000원" holds both a refund and a deposit
// word and is reported as "INCOME". Reordering the lines changes the reason, but not whether there
// is one.
std::optional<QString> NotificationPaymentGuard::nonExpenseReason(const QString& text) {
    if (hasIncomePattern(text)) return QStringLiteral("INCOME");
    if (hasCancellationNonExpensePattern(text)) return QStringLiteral("CANCELLATION");
    if (hasIncomingTransferPattern(text)) return QStringLiteral("INCOMING_TRANSFER");
    if (hasSettlementStatementPattern(text)) return QStringLiteral("SETTLEMENT_STATEMENT");
    if (hasInvestmentNonExpensePattern(text)) return QStringLiteral("INVESTMENT_NON_EXPENSE");
    return std::nullopt;
}

bool NotificationPaymentGuard::hasIncomePattern(const QString& text) { return containsAnyWord(text, kIncomeWords); }

bool NotificationPaymentGuard::hasCancellationNonExpensePattern(const QString& text) {
    // These add what fixed words miss, namely a particle or any run of whitespace before "취소":
    // "결제가 취소되었습니다" is not in the word list but matches the third pattern.
    static const QList<QRegularExpression> patterns = compiled({
        R"re(매출\s*취소)re", R"re(승인\s*(이\s*)?취소)re", R"re(결제\s*(가\s*)?취소)re", R"re(사용\s*(이\s*)?취소)re",
        R"re(출금\s*(이\s*)?취소)re", R"re(이체\s*(가\s*)?취소)re", R"re(송금\s*(이|을|를)?\s*취소)re", R"re(취소\s*완료)re"});
    return containsAnyWord(text, kCancellationWords) || matchesAny(text, patterns);
}

// Finds money sent to the user. "친구님이 50,000원을 보냈습니다" contains the payment word "보냈습니다", but the
// "님이" before the amount marks another person as the sender. Without it, "50,000원을 보냈습니다" does not
// match.
bool NotificationPaymentGuard::hasIncomingTransferPattern(const QString& text) {
    static const QList<QRegularExpression> patterns = compiled(
        {R"re(송금을\s*받아주세요)re", R"re(송금\s*받기)re", R"re(송금받기)re", R"re(님이\s*[\d,]+\s*원(을|를)?\s*보냈)re"});
    return matchesAny(text, patterns);
}

bool NotificationPaymentGuard::hasSettlementStatementPattern(const QString& text) {
    return containsAnyWord(text, kSettlementWords) || hasCardAutoDebitSettlementPattern(text);
}

// Needs a card next to a debit word, a sign of account movement, and no wording of a payment made
// now. "카드 결제일 출금 30,000원" meets all three, as "결제일" is excluded from the payment wording. "체크카드
// 출금 30,000원 승인" fails on "승인" and so is not taken for a bill.
bool NotificationPaymentGuard::hasCardAutoDebitSettlementPattern(const QString& text) {
    static const QRegularExpression cardNextToDebit = ecmaRegex(
        QStringLiteral(R"re(((?:[가-힣A-Za-z0-9]+카드|카드)\s*(?:(?:대금|결제\s*일)\s*)?(?:자동\s*)?(?:이체|출금|납부)|(?:자동\s*)?(?:이체|출금|납부)\s*(?:[가-힣A-Za-z0-9]+카드|카드)))re"),
        true);
    // This second condition is not implied by the first: "카드 납부 30,000원" has a card next to a
    // debit word but names no account, withdrawal or automatic debit, so it does not count.
    static const QRegularExpression accountMovement =
        ecmaRegex(QStringLiteral(R"re((출금|자동\s*(?:이체|출금)|입출금|통장|계좌|(?:-|=)?\s*[>→]))re"), true);
    // "결제" followed by "일", "대금" or "예정" names the bill, not a payment.
    static const QRegularExpression paymentNow =
        ecmaRegex(QStringLiteral(R"re((승인|결제(?!\s*(?:일|대금|예정))|사용\s*(?:완료|되었)))re"), true);
    return cardNextToDebit.match(text).hasMatch() && accountMovement.match(text).hasMatch() &&
           !paymentNow.match(text).hasMatch();
}

bool NotificationPaymentGuard::hasInvestmentNonExpensePattern(const QString& text) {
    return containsAnyWord(text, kInvestmentWords);
}

// A payment word vetoes the result before links or notices are looked at. "쿠폰 사용 기간 안내" is an
// announcement because the narrower list lacks the bare "사용"; with kPaymentWords it would be ruled
// out.
bool NotificationPaymentGuard::hasInformationalAnnouncementPattern(const QString& text) {
    if (containsAnyWord(text, kAnnouncementPaymentWords)) return false;
    // Word boundaries keep "present" or "prepaid" from counting as payment words. The pattern is
    // case-sensitive, hence the lower-cased text.
    static const QRegularExpression wholeWordPayment = ecmaRegex(QStringLiteral(R"re(\bsent\b|\bpaid\b)re"));
    if (wholeWordPayment.match(text.toLower()).hasMatch()) return false;
    static const QList<QRegularExpression> links = compiled({R"re(https?://)re", R"re(www\.)re"}, true);
    static const QList<QRegularExpression> notices =
        compiled({R"re(사용\s*기간)re", R"re(유효\s*기간)re", R"re(수신\s*거부)re", R"re(자세히\s*보기)re",
                  R"re(자세한\s*내용)re", R"re(지급\s*안내)re", R"re(지급이?\s*완료)re", R"re(지급되었)re"});
    return matchesAny(text, links) || matchesAny(text, notices);
}

}  // namespace quillet
