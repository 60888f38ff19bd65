#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillet {

// Takes personal data out of receipt and notification texts before they go
// to product analytics: e-mail addresses, card and phone numbers, names,
// addresses and amounts. `anonymize` replaces them by tags, amounts and the
// known store by keyed pseudonyms; `redactForAnalytics` keeps only the shape
// of the text. Texts sent to the AI service do not pass through here.
//
// Patterns follow JavaScript regular-expression rules without the Unicode
// flag: \d and \b are ASCII only, \s is JavaScript's white space. Every
// operation is synchronous and answers the empty text on any internal error.
class PiiPseudonymizer {
public:
    PiiPseudonymizer() = delete;

    // The keyed pseudonym of a text: its UTF-8 bytes xor-ed with the build's
    // pseudonym key (repeated), in URL-safe Base64 with "=" padding. The
    // analytics backend decodes it with the same key. Empty for an empty
    // text, and when the build has no key.
    static QString encrypt(const QString& text);
    // The same under a given key (the build key is never passed around).
    static QString encryptWithKey(const QString& text, const QByteArray& key);

    // The pseudonym of the trimmed store name; empty for a blank name.
    static QString pseudonymizeStore(const QString& store);

    // Replaces personal data by tags: "[EMAIL]", "[CARD]", "[PHONE]", "[ID]",
    // "(NNNN)", "[NAME]", "[ADDRESS]", "[AMOUNT:<pseudonym>]", "[NUM]", and
    // every occurrence of `knownStore` (the store the AI read from this text)
    // by "[STORE:<pseudonym>]".
    static QString anonymize(const QString& text, const std::optional<QString>& knownStore = std::nullopt);

    // anonymize, then amounts, dates, times and numbers become tags and every
    // word that is not a tag or a payment keyword becomes "[TEXT]".
    static QString redactForAnalytics(const QString& text, const std::optional<QString>& knownStore = std::nullopt);

private:
    static QString anonymizeOrThrow(const QString& text, const std::optional<QString>& knownStore);
    static QString redactOrThrow(const QString& text, const std::optional<QString>& knownStore);
    static bool isAnalyticsSafeToken(const QString& word);
};

}  // namespace quillet
