/*
 * Digs JSON out of a model's reply in two stages: extractText() walks the envelope down to the
 * answer text, then extractPaymentObjects() or extractObject() cuts the JSON out of that text and
 * decodes it. Missing or null members count as absent, while members of the wrong type raise
 * Error. extractPaymentObjects() turns such errors into an empty list; callers of the other two
 * must be ready for the throw.
 */
#include "services/gemini_reply_text.h"

#include "base/error.h"
#include "base/log.h"

#include <QRegularExpression>

namespace quillet::GeminiReplyText {

namespace {

// A missing, null or empty list gives a null pointer alike. Otherwise the pointer reaches into
// `object`, which must outlive its use.
const Json* firstElement(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    if (!found->is_array()) throw Error(QStringLiteral("type error: \"%1\" is not a list").arg(QLatin1String(key)));
    if (found->empty()) return nullptr;
    return &found->front();
}

Json decode(const QString& stretch) {
    const Json value = parseJson(removeTrailingCommas(stretch).toUtf8());
    if (value.is_discarded()) throw Error(QStringLiteral("FormatException: the JSON does not decode"));
    return value;
}

// The stretch from the first `open` through the last `close`; none when
// either is missing or the last close stands at index 0.
std::optional<QString> stretchBetween(const QString& text, QChar open, QChar close) {
    // In `Sure: [1] ok` the brackets stand at 6 and 8, which gives `[1]`. Searching for the last
    // close keeps nested lists and objects whole.
    const qsizetype start = text.indexOf(open);
    const qsizetype end = text.lastIndexOf(close);
    if (start < 0 || end < 1) return std::nullopt;
    if (end < start) throw Error(QStringLiteral("RangeError: \"%1\" stands before the first \"%2\"").arg(close).arg(open));
    return text.mid(start, end - start + 1);
}

// A missing, null, zero or negative amount only drops its object. An amount of another type, such
// as a quoted "12", throws, which costs extractPaymentObjects() the whole list.
bool hasPositiveAmount(const Json& object) {
    const auto amount = object.find("amount");
    if (amount == object.end() || amount->is_null()) return false;
    if (!amount->is_number()) throw Error(QStringLiteral("type error: \"amount\" is not a number"));
    return amount->get<double>() > 0;
}

}  // namespace

std::optional<QString> extractText(const Json& reply) {
    if (!reply.is_object()) throw Error(QStringLiteral("type error: the reply is not a JSON object"));
    const Json* candidate = firstElement(reply, "candidates");
    if (!candidate) return std::nullopt;
    if (!candidate->is_object()) throw Error(QStringLiteral("type error: a candidate is not an object"));
    const auto content = candidate->find("content");
    if (content == candidate->end() || content->is_null()) return std::nullopt;
    if (!content->is_object()) throw Error(QStringLiteral("type error: \"content\" is not an object"));
    const Json* part = firstElement(*content, "parts");
    if (!part) return std::nullopt;
    if (!part->is_object()) throw Error(QStringLiteral("type error: a part is not an object"));
    const auto text = part->find("text");
    if (text == part->end() || text->is_null()) return std::nullopt;
    if (!text->is_string()) throw Error(QStringLiteral("type error: \"text\" is not a text"));
    // An empty text is still returned, so callers that need content must test for it.
    return jsonString(*text);
}

QString removeTrailingCommas(const QString& text) {
    static const QRegularExpression beforeBrace(QStringLiteral(",\\s*}"));
    static const QRegularExpression beforeBracket(QStringLiteral(",\\s*]"));
    // `[{"a":1 , },]` becomes `[{"a":1 },]` in the first pass and `[{"a":1 }]` in the second.
    QString cleaned = text;
    cleaned.replace(beforeBrace, QStringLiteral("}"));
    cleaned.replace(beforeBracket, QStringLiteral("]"));
    return cleaned;
}

QList<Json> extractPaymentObjects(const QString& text) {
    QList<Json> payments;
    try {
        // The single object is tried only when there is no list stretch; a list that fails to
        // decode ends in the handler and does not fall back to it.
        if (const std::optional<QString> list = stretchBetween(text, QLatin1Char('['), QLatin1Char(']'))) {
            const Json decoded = decode(*list);
            if (!decoded.is_array()) throw Error(QStringLiteral("type error: the answer is not a list"));
            for (const Json& element : decoded) {
                if (element.is_object() && hasPositiveAmount(element)) payments.append(element);
            }
        } else if (const std::optional<QString> single = stretchBetween(text, QLatin1Char('{'), QLatin1Char('}'))) {
            const Json decoded = decode(*single);
            if (!decoded.is_object()) throw Error(QStringLiteral("type error: the answer is not an object"));
            if (hasPositiveAmount(decoded)) payments.append(decoded);
        }
    } catch (const std::exception& error) {
        // The model's text reads a receipt: its length is logged, never its words.
        log::info(u"GeminiService", QStringLiteral("JSON array parse error: ") + QString::fromUtf8(error.what()));
        log::info(u"GeminiService", QStringLiteral("Raw response: <%1 characters>").arg(text.size()));
        // Payments gathered before the failing element go too, so a caller never gets part of a
        // list.
        payments.clear();
    }
    return payments;
}

Json extractObject(const QString& text) {
    const std::optional<QString> stretch = stretchBetween(text, QLatin1Char('{'), QLatin1Char('}'));
    if (!stretch) throw Error(QStringLiteral("FormatException: no JSON object in the answer"));
    Json decoded = decode(*stretch);
    if (!decoded.is_object()) throw Error(QStringLiteral("type error: the answer is not an object"));
    return decoded;
}

}  // namespace quillet::GeminiReplyText
