/*
 * Translates JavaScript patterns into ones QRegularExpression reads the same way for white space.
 * ecmaPattern does the rewriting in one pass, ecmaRegex compiles its result, and ecmaTrimmed is
 * built on ecmaRegex.
 */
#include "core/text/ecma_regex.h"

namespace quillet {

namespace {

// Holds no brackets of its own, so it can be spliced into an existing class.
const QString kEcmaWhiteSpace =
    QStringLiteral(R"(\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF})");

}  // namespace

QString ecmaPattern(const QString& pattern) {
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // An escape is consumed as a pair, so "\[" opens no class and the "s" after an escaped
        // backslash is not taken for white space. A lone backslash at the end is copied as it is.
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern.at(++i);
            if (next == u's') {
                // Inside a class only the members are added: "[\s,]" stays one class instead of
                // gaining a nested bracket.
                out += inClass ? kEcmaWhiteSpace : QLatin1Char('[') + kEcmaWhiteSpace + QLatin1Char(']');
            } else {
                out += c;
                out += next;
            }
            continue;
        }
        if (c == u'[' && !inClass) inClass = true;
        else if (c == u']' && inClass) inClass = false;
        out += c;
    }
    return out;
}

// No UseUnicodePropertiesOption: \d, \w and \b stay ASCII, as in JavaScript.
QRegularExpression ecmaRegex(const QString& pattern, bool caseInsensitive) {
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (caseInsensitive) options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression regex(ecmaPattern(pattern), options);
    regex.optimize();
    return regex;
}

QString ecmaTrimmed(const QString& text) {
    static const QRegularExpression edges = ecmaRegex(QStringLiteral(R"re(^\s+|\s+$)re"));
    return QString(text).replace(edges, QString());
}

}  // namespace quillet
