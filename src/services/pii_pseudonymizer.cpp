/*
 * Replaces personal details in payment texts with tags, in two strengths. The anonymize path keeps
 * amounts and a known store as pseudonyms inside their tags; the redact path runs on its result,
 * strips those pseudonyms and then masks dates, times, longer numbers and words outside a fixed
 * vocabulary. Both are ordered lists of pattern steps in which each step sees the output of the
 * one before, so the order is part of the behaviour. The public entry points turn an exception
 * into an empty string, so a failure never hands back the raw text.
 */
#include "services/pii_pseudonymizer.h"

#include "build_config.h"
#include "core/text/ecma_regex.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace quillet {

namespace {

// Builds the result from the gaps between matches and the callback's text. That text goes in
// literally, with no \1 references, and is not searched again.
QString replaceEach(const QString& text, const QRegularExpression& regex,
                    const std::function<QString(const QRegularExpressionMatch&)>& replacement) {
    // An invalid pattern would match nothing and let the text through unmasked, so it stops the
    // run instead.
    if (!regex.isValid()) throw std::runtime_error("invalid pattern");
    QString out;
    qsizetype last = 0;
    auto matches = regex.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += replacement(match);
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Unlike replaceEach, this expands references such as \1 in the replacement text.
QString replaceAll(const QString& text, const QRegularExpression& regex, const QString& after) {
    if (!regex.isValid()) throw std::runtime_error("invalid pattern");
    return QString(text).replace(regex, after);
}

// The pseudonym tags inserted along the way are held aside while the later
// steps run, so that the identifier and digit steps cannot eat into a
// pseudonym and leave a value the backend cannot decode. Each stands in as a
// run of Unicode noncharacters that no step matches.
class PseudonymShield {
public:
    // Drops U+FDD0 to U+FDEF from the input, so that characters already in the text cannot pass
    // for a marker and be swapped for a tag in release.
    static QString withoutMarkers(const QString& text) {
        QString clean = text;
        clean.removeIf([](QChar c) { return c.unicode() >= kOpen && c.unicode() <= kDigitLast; });
        return clean;
    }

    // Writes the tag's index in hexadecimal, one noncharacter per digit, between an opening and a
    // closing one. Index 26 is "1a" and becomes FDD0 FDE1 FDEA FDD1. Ordinary digits would not do,
    // since the number steps could match them.
    QString hold(const QString& tag) {
        QString marker{QChar(kOpen)};
        for (const QChar digit : QString::number(_tags.size(), 16)) {
            const int value = digit.isDigit() ? digit.unicode() - u'0' : digit.unicode() - u'a' + 10;
            marker += QChar(char16_t(kDigitFirst + value));
        }
        marker += QChar(kClose);
        _tags.push_back(tag);
        return marker;
    }

    QString release(const QString& text) const {
        static const QRegularExpression marker(QStringLiteral(u"\uFDD0([\uFDE0-\uFDEF]+)\uFDD1"));
        return replaceEach(text, marker, [this](const QRegularExpressionMatch& match) {
            int index = 0;
            // Reverses the numbering of hold: FDE1 FDEA gives 1 * 16 + 10 = 26.
            for (const QChar digit : match.capturedView(1)) index = index * 16 + (digit.unicode() - kDigitFirst);
            return _tags.value(index);
        });
    }

private:
    static constexpr char16_t kOpen = 0xFDD0;
    static constexpr char16_t kClose = 0xFDD1;
    // Sixteen consecutive code points, one for each hexadecimal digit; hold, release and the
    // pattern in release all depend on this range.
    static constexpr char16_t kDigitFirst = 0xFDE0;
    static constexpr char16_t kDigitLast = 0xFDEF;

    QStringList _tags;
};

// The tag of an amount: its pseudonym, or the bare tag when there is none.
QString amountTag(const QString& amountText) {
    const QString pseudonym = PiiPseudonymizer::encrypt(amountText);
    return pseudonym.isEmpty() ? QStringLiteral("[AMOUNT]") : QStringLiteral("[AMOUNT:") + pseudonym + QLatin1Char(']');
}

}  // namespace

// XORs the UTF-8 bytes with the key, repeated as often as needed (with a 3-byte key, byte 4 uses
// key byte 1), and writes them as URL-safe Base64. The same XOR with the same key restores the
// bytes, and equal texts give equal pseudonyms. The check for an empty key also keeps the
// remainder below from dividing by zero.
QString PiiPseudonymizer::encryptWithKey(const QString& text, const QByteArray& key) {
    if (text.isEmpty() || key.isEmpty()) return {};
    QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QString PiiPseudonymizer::encrypt(const QString& text) {
    try {
        return encryptWithKey(text, QByteArray(build::kPseudonymKey));
    } catch (...) {
        return {};
    }
}

// Trims just as anonymizeOrThrow does, so a store of two or more characters gets the same
// pseudonym here as inside its [STORE:...] tag.
QString PiiPseudonymizer::pseudonymizeStore(const QString& store) {
    try {
        const QString trimmed = ecmaTrimmed(store);
        return trimmed.isEmpty() ? QString() : encrypt(trimmed);
    } catch (...) {
        return {};
    }
}

QString PiiPseudonymizer::anonymize(const QString& text, const std::optional<QString>& knownStore) {
    try {
        return anonymizeOrThrow(text, knownStore);
    } catch (...) {
        return {};
    }
}

// Runs from the most specific pattern to the most general, with pseudonym tags held in the shield
// until the end. Every step after the shield is created must come before release, or it could
// alter a pseudonym.
QString PiiPseudonymizer::anonymizeOrThrow(const QString& input, const std::optional<QString>& knownStore) {
    if (input.isEmpty()) return {};
    QString text = PseudonymShield::withoutMarkers(input);
    PseudonymShield shield;

    if (knownStore) {
        const QString store = ecmaTrimmed(*knownStore);
        // A store name of one character is skipped, because it would match inside unrelated words.
        const QString pseudonym = store.size() > 1 ? encrypt(store) : QString();
        if (!pseudonym.isEmpty()) {
            // The known store goes first, before a later step can change part of its name. hold
            // runs once, so all occurrences share one marker and release puts the same tag in each
            // place.
            text.replace(store, shield.hold(QStringLiteral("[STORE:") + pseudonym + QLatin1Char(']')),
                         Qt::CaseSensitive);
        }
    }

    static const QRegularExpression email =
        ecmaRegex(QStringLiteral(R"re(\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}\b)re"), true);
    static const QRegularExpression card =
        ecmaRegex(QStringLiteral(R"re(\b\d{4}[-\s]?\d{4}[-\s]?\d{4}[-\s]?\d{4}\b)re"));
    static const QRegularExpression mobilePhone = ecmaRegex(QStringLiteral(R"re(\b01[016789][-\s]?\d{3,4}[-\s]?\d{4}\b)re"));
    static const QRegularExpression otherPhone = ecmaRegex(QStringLiteral(R"re(\b\d{2,4}[-\s]\d{3,4}[-\s]\d{4}\b)re"));
    static const QRegularExpression identifier =
        ecmaRegex(QStringLiteral(R"re(\b[A-Z]{2,}[-_]?[A-Z0-9]{8,}\b)re"), true);
    static const QRegularExpression bracketedNumber = ecmaRegex(QStringLiteral(R"re(\(\s*\d{4,}\s*\))re"));
    static const QRegularExpression maskedName = ecmaRegex(QStringLiteral(R"re([가-힣]\*+[가-힣]?)re"));
    static const QRegularExpression titledName =
        ecmaRegex(QStringLiteral(R"re(([가-힣]{2,4})(님|고객|회원|주문자|수령인|받는분|보내는분))re"));
    // Reaches from a region name to the end of the line, provided a unit such as 시 or 구 follows
    // somewhere after it.
    static const QRegularExpression address = ecmaRegex(QStringLiteral(
        R"re(((서울|부산|대구|인천|광주|대전|울산|세종|경기|강원|충북|충남|전북|전남|경북|경남|제주)[^\n]*(시|군|구|동|읍|면|로|길)[^\n]*))re"));
    static const QRegularExpression wonAmount = ecmaRegex(QStringLiteral(R"re(([\d,]+)\s*원)re"));
    static const QRegularExpression wonSignAmount = ecmaRegex(QStringLiteral(R"re(₩\s*([\d,]+))re"));
    static const QRegularExpression longDigitRun = ecmaRegex(QStringLiteral(R"re(\d{5,})re"));

    text = replaceAll(text, email, QStringLiteral("[EMAIL]"));
    // Cards come before phones: in 1234-5678-9012-3456 the general phone pattern would take the
    // first three groups and leave "[PHONE]-3456".
    text = replaceAll(text, card, QStringLiteral("[CARD]"));
    text = replaceAll(text, mobilePhone, QStringLiteral("[PHONE]"));
    text = replaceAll(text, otherPhone, QStringLiteral("[PHONE]"));
    // Has to precede the digit run step, which would turn AB12345678 into "AB[NUM]" and leave the
    // letters behind.
    text = replaceAll(text, identifier, QStringLiteral("[ID]"));
    // Catches numbers of four digits as well, which the last step, starting at five, would leave:
    // (1234) becomes (NNNN).
    text = replaceAll(text, bracketedNumber, QStringLiteral("(NNNN)"));
    text = replaceAll(text, maskedName, QStringLiteral("[NAME]"));
    // Only the name is masked and the title stays: 홍길동님 becomes [NAME]님.
    text = replaceAll(text, titledName, QStringLiteral("[NAME]\\2"));
    text = replaceAll(text, address, QStringLiteral("[ADDRESS]"));
    const auto holdAmount = [&shield](const QRegularExpressionMatch& match) {
        // The tag takes the place of the whole match, currency sign included, while the pseudonym
        // covers only the digits and commas: 12,000원 is encoded from "12,000".
        return shield.hold(amountTag(match.captured(1)));
    };
    text = replaceEach(text, wonAmount, holdAmount);
    text = replaceEach(text, wonSignAmount, holdAmount);
    // Comes after the amounts, since 15000원 would otherwise end as "[NUM]원" with its value lost.
    text = replaceAll(text, longDigitRun, QStringLiteral("[NUM]"));
    return shield.release(text);
}

QString PiiPseudonymizer::redactForAnalytics(const QString& text, const std::optional<QString>& knownStore) {
    try {
        return redactOrThrow(text, knownStore);
    } catch (...) {
        return {};
    }
}

// Reduces text to tags, known payment words and numbers of one or two digits. For example, "행복상점
// 12,000원 결제" leaves the first stage with an amount pseudonym and ends as "[TEXT] [AMOUNT] 결제".
QString PiiPseudonymizer::redactOrThrow(const QString& input, const std::optional<QString>& knownStore) {
    if (input.isEmpty()) return {};
    QString text = anonymizeOrThrow(input, knownStore);
    if (text.isEmpty()) return {};

    static const QRegularExpression amountPseudonym = ecmaRegex(QStringLiteral(R"re(\[AMOUNT:[^\]]+\])re"));
    static const QRegularExpression storePseudonym = ecmaRegex(QStringLiteral(R"re(\[STORE:[^\]]+\])re"));
    static const QRegularExpression currencyAmount = ecmaRegex(
        QStringLiteral(
            R"re(((₩|¥|￥|\$|€|£)\s*\d{1,3}([,\s]\d{3})*(\.\d+)?|\b(KRW|JPY|USD|EUR|GBP)\s*\d{1,3}([,\s]\d{3})*(\.\d+)?))re"),
        true);
    static const QRegularExpression unitAmount = ecmaRegex(
        QStringLiteral(R"re(\b\d{1,3}([,\s]\d{3})*(\.\d+)?\s*(円|엔|달러|dollars?|yen|KRW|JPY|USD|EUR|GBP))re"), true);
    static const QRegularExpression labelledAmount = ecmaRegex(
        QStringLiteral(
            R"re(\b(total|subtotal|amount|payment|paid|approved|balance)\b\s*[:=]?\s*\d{1,3}([,\s]\d{3})*(\.\d+)?)re"),
        true);
    static const QRegularExpression fullDate = ecmaRegex(QStringLiteral(R"re(\b\d{4}[-./]\d{1,2}[-./]\d{1,2}\b)re"));
    static const QRegularExpression shortDate = ecmaRegex(QStringLiteral(R"re(\b\d{1,2}[-/]\d{1,2}\b)re"));
    static const QRegularExpression koreanDate = ecmaRegex(QStringLiteral(R"re(\d{1,2}\s*월\s*\d{1,2}\s*일)re"));
    static const QRegularExpression clockTime = ecmaRegex(QStringLiteral(R"re(\b\d{1,2}:\d{2}\b)re"));
    static const QRegularExpression halfDayTime = ecmaRegex(QStringLiteral(R"re((오전|오후|AM|PM)\s*\d{1,2}(:\d{2})?)re"), true);
    static const QRegularExpression decimal = ecmaRegex(QStringLiteral(R"re(\b\d+\.\d+\b)re"));
    static const QRegularExpression groupedNumber = ecmaRegex(QStringLiteral(R"re(\b\d{1,3}(,\d{3})+\b)re"));
    static const QRegularExpression longNumber = ecmaRegex(QStringLiteral(R"re(\b\d{3,}\b)re"));
    static const QRegularExpression word = ecmaRegex(QStringLiteral(R"re([A-Za-z가-힣ぁ-んァ-ヶ一-龥]+)re"));
    static const QRegularExpression repeatedText = ecmaRegex(QStringLiteral(R"re((\[TEXT\]\s*){2,})re"));

    // Pseudonyms are removed before anything else, while their tags are still whole; the number
    // and word steps would otherwise cut into the encoded part and these patterns might no longer
    // fit.
    text = replaceAll(text, amountPseudonym, QStringLiteral("[AMOUNT]"));
    text = replaceAll(text, storePseudonym, QStringLiteral("[STORE]"));
    text = replaceAll(text, currencyAmount, QStringLiteral("[AMOUNT]"));
    text = replaceAll(text, unitAmount, QStringLiteral("[AMOUNT]"));
    // Keeps the label and drops the separator: "Total: 45.90" becomes "Total [AMOUNT]". After the
    // decimal step the figure would already be a plain [NUM].
    text = replaceAll(text, labelledAmount, QStringLiteral("\\1 [AMOUNT]"));
    // Full dates precede short ones, which would take 05-01 out of 2024-05-01 and leave the year
    // standing.
    text = replaceAll(text, fullDate, QStringLiteral("[DATE]"));
    text = replaceAll(text, shortDate, QStringLiteral("[DATE]"));
    text = replaceAll(text, koreanDate, QStringLiteral("[DATE]"));
    text = replaceAll(text, clockTime, QStringLiteral("[TIME]"));
    text = replaceAll(text, halfDayTime, QStringLiteral("[TIME]"));
    // Decimals and grouped numbers go before plain runs: the last pattern alone would turn
    // 1,234,567 into "1,[NUM],[NUM]".
    text = replaceAll(text, decimal, QStringLiteral("[NUM]"));
    text = replaceAll(text, groupedNumber, QStringLiteral("[NUM]"));
    text = replaceAll(text, longNumber, QStringLiteral("[NUM]"));
    // This also visits the words inside the tags set so far, so a new tag needs its word in
    // tagWords or it turns into [TEXT].
    text = replaceEach(text, word, [](const QRegularExpressionMatch& match) {
        const QString run = match.captured(0);
        return isAnalyticsSafeToken(run) ? run : QStringLiteral("[TEXT]");
    });
    // The pattern takes in the white space after the last tag, so the replacement puts one space
    // back; the trim below removes it at the end of the text.
    text = replaceAll(text, repeatedText, QStringLiteral("[TEXT] "));
    return ecmaTrimmed(text);
}

// Tag words must match as a whole, keywords may sit anywhere in the word, both without regard to
// case. So 결제완료 is kept whole because it contains 결제, while "storefront" is not, as "store" is
// only a tag word.
bool PiiPseudonymizer::isAnalyticsSafeToken(const QString& word) {
    static const QStringList tagWords{
        QStringLiteral("amount"), QStringLiteral("store"), QStringLiteral("card"),    QStringLiteral("phone"),
        QStringLiteral("email"),  QStringLiteral("name"),  QStringLiteral("address"), QStringLiteral("id"),
        QStringLiteral("num"),    QStringLiteral("text"),  QStringLiteral("date"),    QStringLiteral("time")};
    static const QStringList keywords{
        QStringLiteral("결제"),     QStringLiteral("승인"),     QStringLiteral("출금"),     QStringLiteral("이체"),
        QStringLiteral("송금"),     QStringLiteral("입금"),     QStringLiteral("잔액"),     QStringLiteral("누적"),
        QStringLiteral("합계"),     QStringLiteral("총액"),     QStringLiteral("판매합계"), QStringLiteral("결제금액"),
        QStringLiteral("승인금액"), QStringLiteral("승인일시"), QStringLiteral("가맹점"),   QStringLiteral("일시불"),
        QStringLiteral("할부"),     QStringLiteral("취소"),     QStringLiteral("환불"),     QStringLiteral("사용"),
        QStringLiteral("구매"),     QStringLiteral("주문"),     QStringLiteral("배송"),     QStringLiteral("청구"),
        QStringLiteral("명세서"),   QStringLiteral("예정"),     QStringLiteral("카드"),     QStringLiteral("은행"),
        QStringLiteral("포인트"),   QStringLiteral("payment"),  QStringLiteral("approved"), QStringLiteral("paid"),
        QStringLiteral("purchase"), QStringLiteral("refund"),   QStringLiteral("total"),    QStringLiteral("balance"),
        QStringLiteral("card")};
    const QString lower = word.toLower();
    if (tagWords.contains(lower)) return true;
    for (const QString& keyword : keywords) {
        if (lower.contains(keyword)) return true;
    }
    return false;
}

}  // namespace quillet
