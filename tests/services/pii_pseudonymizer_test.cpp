/*
 * Checks the two ways of taking personal data out of text. One swaps it for tags and keeps amounts
 * and the known store as keyed pseudonyms; the other cuts the text down to its shape. A table runs
 * each input through both, and the later tests look at the pseudonyms themselves: how they are
 * computed, that they are stable, and that marker characters in the input cannot imitate them.
 */
#include "services/pii_pseudonymizer.h"

#include <QRegularExpression>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Expected texts write a pseudonym as {TEXT}: the build key's pseudonym of TEXT.
QString withPseudonyms(const QString& expected) {
    // Matches the shortest brace pair, as the text inside may not hold a closing brace.
    // "[AMOUNT:{12,000}]" keeps its tag, and just the braced part is swapped for the pseudonym.
    static const QRegularExpression placeholder(QStringLiteral(R"(\{([^}]*)\})"));
    QString out = expected;
    // Walks over the original text while changing the copy, so the match positions stay valid. A
    // placeholder that occurs twice is replaced in both places on its first match, and the second
    // pass finds nothing left to do.
    for (auto it = placeholder.globalMatch(expected); it.hasNext();) {
        const auto match = it.next();
        out.replace(match.captured(0), PiiPseudonymizer::encrypt(match.captured(1)));
    }
    return out;
}

// One input with the expected result of both levels, so a change to a shared pattern shows its
// effect on each side.
struct PiiCase {
    const char* what;
    QString input;
    // Left empty when the store is not known. Otherwise it is trimmed before it is searched for,
    // and a name of one character is ignored.
    std::optional<QString> knownStore;
    QString anonymized;  // with {..} pseudonyms
    QString redacted;
};

// Every pattern of both levels, in their order, with the cases where the
// order decides the outcome.
const PiiCase kCases[] = {
    // anonymize: personal data
    {"e-mail, any case", "문의 hong.gd@Example.CO.kr 로", {}, "문의 [EMAIL] 로", "[TEXT] [EMAIL] [TEXT]"},
    {"card with separators", "카드 1234-5678-9012-3456 결제", {}, "카드 [CARD] 결제", "카드 [CARD] 결제"},
    {"card before long digit run", "1234567812345678", {}, "[CARD]", "[CARD]"},
    {"name with title, mobile phone", "가나다님 주문 010-1234-5678", {}, "[NAME]님 주문 [PHONE]",
     "[NAME][TEXT] 주문 [PHONE]"},
    {"mobile phone before long digit run", "01012345678", {}, "[PHONE]", "[PHONE]"},
    {"other phone", "T. 02-123-4567", {}, "T. [PHONE]", "[TEXT]. [PHONE]"},
    {"identifier", "주문번호 ORD-20240315001", {}, "주문번호 [ID]", "주문번호 [ID]"},
    {"identifier takes long Latin words", "Thank you Confirmation", {}, "Thank you [ID]", "[TEXT] [ID]"},
    {"e-mail before identifier", "ABCDEFGHIJ@mail.com", {}, "[EMAIL]", "[EMAIL]"},
    {"number in brackets", "승인 ( 123456 )", {}, "승인 (NNNN)", "승인 ([TEXT])"},
    {"masked names", "홍*동 받는분 김**", {}, "[NAME] 받는분 [NAME]", "[NAME] [TEXT] [NAME]"},
    {"name with a title", "홍길동고객 감사합니다", {}, "[NAME]고객 감사합니다", "[NAME][TEXT]"},
    {"address takes the rest of the line", "서울특별시 강남구 테헤란로 123\n다음 줄", {}, "[ADDRESS]\n다음 줄",
     "[ADDRESS]\n[TEXT]"},
    {"address before amount", "배송지: 부산 해운대구 5,000원", {}, "배송지: [ADDRESS]", "배송지: [ADDRESS]"},
    {"amount in won", "12,000원", {}, "[AMOUNT:{12,000}]", "[AMOUNT]"},
    {"amount in won with a blank", "합계 3,500 원", {}, "합계 [AMOUNT:{3,500}]", "합계 [AMOUNT]"},
    {"amount in won before long digit run", "120000원", {}, "[AMOUNT:{120000}]", "[AMOUNT]"},
    {"amount after the won sign", "₩ 9,900 결제", {}, "[AMOUNT:{9,900}] 결제", "[AMOUNT] 결제"},
    {"long digit run", "승인번호 12345678", {}, "승인번호 [NUM]", "승인번호 [NUM]"},
    {"number in brackets before long digit run", "(12345)", {}, "(NNNN)", "([TEXT])"},
    // the known store
    {"known store, trimmed", "스타벅스 강남점 4,500원 스타벅스 강남점", QString(" 스타벅스 강남점 "),
     "[STORE:{스타벅스 강남점}] [AMOUNT:{4,500}] [STORE:{스타벅스 강남점}]", "[STORE] [AMOUNT] [STORE]"},
    {"known store of one character is left", "A 마트 A", QString(" A "), "A 마트 A", "[TEXT]"},
    {"known store matches case exactly", "STARBUCKS starbucks", QString("starbucks"), "STARBUCKS [STORE:{starbucks}]",
     "[TEXT] [STORE]"},
    {"store pseudonym survives the identifier step", "이마트 결제", QString("이마트"), "[STORE:{이마트}] 결제",
     "[STORE] 결제"},
    // redactForAnalytics: shapes only
    {"clock time, keyword kept", "편의점 승인 10:30", {}, "편의점 승인 10:30", "[TEXT] 승인 [TIME]"},
    {"labelled amount", "Total: 5,000", {}, "Total: 5,000", "Total [AMOUNT]"},
    {"labelled amount with =", "approved=12", {}, "approved=12", "approved [AMOUNT]"},
    {"currency sign amount", "$12.50 paid", {}, "$12.50 paid", "[AMOUNT] paid"},
    {"currency code amount, any case", "usd 1,200 REFUND", {}, "usd 1,200 REFUND", "[AMOUNT] REFUND"},
    {"yen sign", "¥1,980", {}, "¥1,980", "[AMOUNT]"},
    {"amount with a unit", "1,500円 お支払い", {}, "1,500円 お支払い", "[AMOUNT] [TEXT]"},
    {"amount in dollars", "30 Dollars", {}, "30 Dollars", "[AMOUNT]"},
    {"full date", "2024-03-15 구매", {}, "2024-03-15 구매", "[DATE] 구매"},
    {"short date", "03/15 청구", {}, "03/15 청구", "[DATE] 청구"},
    {"Korean date", "3월 15일 결제", {}, "3월 15일 결제", "[DATE] 결제"},
    {"half-day word with hour", "오후 3시 입금", {}, "오후 3시 입금", "[TIME][TEXT] 입금"},
    {"clock time before half-day word", "PM 7:45", {}, "PM 7:45", "[TEXT] [TIME]"},
    {"decimal", "3.75 포인트", {}, "3.75 포인트", "[NUM] 포인트"},
    {"grouped number", "1,234 사용", {}, "1,234 사용", "[NUM] 사용"},
    {"three digits or more", "잔액 987 외 12", {}, "잔액 987 외 12", "잔액 [NUM] [TEXT] 12"},
    {"repeated text tags collapse", "스타 벅스 강남 결제", {}, "스타 벅스 강남 결제", "[TEXT] 결제"},
    {"trailing blank trimmed", "결제 스타 벅스", {}, "결제 스타 벅스", "결제 [TEXT]"},
    // JavaScript rules: ASCII \d and \b, Unicode white space in \s
    {"word boundary next to Hangul", "승인10:30", {}, "승인10:30", "승인[TIME]"},
    {"full-width digits are not digits", "１２３４５６", {}, "１２３４５６", "１２３４５６"},
    {"ideographic space is white space", u"12,000\u3000원"_qs, {}, "[AMOUNT:{12,000}]", "[AMOUNT]"},
    {"empty text", "", {}, "", ""},
};

// Earlier patterns take text away from later ones. In "배송지: 부산 해운대구 5,000원" the address runs to
// the end of the line, so no amount tag appears. Sixteen digits in a row become a card and not a
// long number, while the eight of "12345678" become [NUM].
TEST(PiiPseudonymizerTest, PatternsAndTheirOrder) {
    for (const PiiCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PiiPseudonymizer::anonymize(c.input, c.knownStore), withPseudonyms(c.anonymized));
        EXPECT_EQ(PiiPseudonymizer::redactForAnalytics(c.input, c.knownStore), c.redacted);
    }
}

// Works with given keys, so the results can be followed by hand: "A" is 0x41 and "K" is 0x4B,
// their XOR is 0x0A, and that byte in Base64 is "Cg==", padding included. A key shorter than the
// text is repeated, as with "key" over the six bytes of "12,000".
TEST(PiiPseudonymizerTest, KeyedPseudonymIsUtf8XorKeyInUrlSafeBase64) {
    const std::tuple<QString, QByteArray, QString> cases[] = {
        {"A", "K", "Cg=="},
        {"12,000", "key", "WldVW1VJ"},
        {"스타벅스", "key", "h-_dhub5gNf8h-_d"},  // "-" and "_" where standard Base64 has "+" and "/"
        {"", "key", ""},
        {"text", "", ""},  // no key, no pseudonym
    };
    for (const auto& [text, key, pseudonym] : cases) {
        EXPECT_EQ(PiiPseudonymizer::encryptWithKey(text, key), pseudonym) << text.toStdString();
    }
}

// The build key can differ, so this test compares pseudonyms with each other and never with a
// fixed text.
TEST(PiiPseudonymizerTest, BuildKeyGivesStablePseudonymsAndStoresAreTrimmed) {
    const QString pseudonym = PiiPseudonymizer::encrypt("스타벅스");
    EXPECT_FALSE(pseudonym.isEmpty());
    EXPECT_EQ(PiiPseudonymizer::encrypt("스타벅스"), pseudonym);
    // XOR keeps the number of bytes. Four Hangul syllables are 12 bytes in UTF-8, which makes 16
    // Base64 characters with or without the key.
    EXPECT_EQ(pseudonym.size(), QString::fromLatin1(QString("스타벅스").toUtf8().toBase64()).size());
    EXPECT_EQ(PiiPseudonymizer::encrypt(""), "");
    // Trimming comes before the pseudonym is made, so one store written with different blanks
    // around it still gives one pseudonym. The ideographic space counts as a blank too.
    EXPECT_EQ(PiiPseudonymizer::pseudonymizeStore("  스타벅스 "), pseudonym);
    EXPECT_EQ(PiiPseudonymizer::pseudonymizeStore(u"\u3000스타벅스\u3000"_qs), pseudonym);
    EXPECT_EQ(PiiPseudonymizer::pseudonymizeStore("   "), "");
}

TEST(PiiPseudonymizerTest, InternalMarkersInTheInputCannotForgeTags) {
    // The characters used to hold pseudonyms aside never reach the output.
    const QString input = u"\uFDD0\uFDE0\uFDD1 12,000원"_qs;
    // The three marker characters vanish, while the blank after them stays and the real amount
    // still gets its tag.
    EXPECT_EQ(PiiPseudonymizer::anonymize(input), withPseudonyms(" [AMOUNT:{12,000}]"));
}

}  // namespace
}  // namespace quillet
