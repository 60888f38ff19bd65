/*
 * Turns the AI's reply into a checked narrative by filling its {{path}} placeholders from the
 * payload document. parseAiReport picks out headline, sections and tips and passes each through
 * renderOrNull to renderAiReportText, which refuses digits outside placeholders, then looks up,
 * formats and inserts the values and mends the words around them. Text that fails a check is
 * dropped; the whole parse fails only for an overlong headline or when no section is left. The
 * patterns and unit tables are constant, so nothing carries over from one call to the next.
 */
#include "features/ai_report/domain/ai_report_narrative.h"

#include "base/json.h"
#include "core/currency/currency_formatter.h"
#include "core/rounding.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace quillet {

namespace {

// QRegularExpression's \d is ASCII without the Unicode-properties option.
const QRegularExpression& placeholderPattern() {
    // Captures the path without the spaces around it. Something like {{a-b}} does not match, so
    // its braces stay in the text and the leftover brace check refuses it.
    static const QRegularExpression pattern(QStringLiteral("\\{\\{\\s*([a-zA-Z0-9_.\\[\\]]+)\\s*\\}\\}"));
    return pattern;
}
const QRegularExpression& rawDigitPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\d"));
    return pattern;
}
const QRegularExpression& leftoverBracePattern() {
    static const QRegularExpression pattern(QStringLiteral("[{}]"));
    return pattern;
}
const QRegularExpression& isoDatePattern() {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    return pattern;
}
const QRegularExpression& listIndexPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\[(\\d+)\\]"));
    return pattern;
}
const QRegularExpression& indexStripPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\[\\d+\\]"));
    return pattern;
}

// Both limits count UTF-16 units of the finished text, after the placeholders are filled, not of
// the template.
constexpr qsizetype kMaxHeadline = 60;
constexpr qsizetype kMaxSectionOrTip = 140;

QString narrativeTrimZero(const QString& x) { return x.endsWith(QLatin1String(".0")) ? x.chopped(2) : x; }

// Read with value(m - 1), which gives an empty string for a month outside 1 to 12, where plain
// indexing would be out of bounds.
const QStringList& englishMonths() {
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return months;
}

// The entries are matched to the fields of AiReportUnits by position: days, date, multiple, count,
// week. Three of them have the same signature, so a swapped pair would still compile and show the
// wrong unit.
const AiReportUnits kKoreanUnits{
    [](qint64 n) -> QString { return QString::number(n) + QStringLiteral("일"); },
    [](int m, int d) -> QString { return QString::number(m) + QStringLiteral("월 ") + QString::number(d) + QStringLiteral("일"); },
    [](const QString& x) -> QString { return x + QStringLiteral("배"); },
    [](qint64 n) -> QString { return QString::number(n) + QStringLiteral("건"); },
    [](qint64 n) -> QString { return QString::number(n) + QStringLiteral("주차"); },
};
const AiReportUnits kJapaneseUnits{
    [](qint64 n) -> QString { return QString::number(n) + QStringLiteral("日"); },
    [](int m, int d) -> QString { return QString::number(m) + QStringLiteral("月") + QString::number(d) + QStringLiteral("日"); },
    [](const QString& x) -> QString { return x + QStringLiteral("倍"); },
    [](qint64 n) -> QString { return QString::number(n) + QStringLiteral("件"); },
    [](qint64 n) -> QString { return QStringLiteral("第") + QString::number(n) + QStringLiteral("週"); },
};
const AiReportUnits kEnglishUnits{
    [](qint64 n) -> QString { return n == 1 ? QStringLiteral("1 day") : QString::number(n) + QStringLiteral(" days"); },
    [](int m, int d) -> QString { return englishMonths().value(m - 1) + QLatin1Char(' ') + QString::number(d); },
    [](const QString& x) -> QString { return x + QStringLiteral("x"); },
    [](qint64 n) -> QString { return n == 1 ? QStringLiteral("1 item") : QString::number(n) + QStringLiteral(" items"); },
    [](qint64 n) -> QString { return QStringLiteral("week ") + QString::number(n); },
};

// The pairs first form (after a final consonant) / second form.
constexpr std::array<std::pair<char16_t, char16_t>, 4> kParticlePairs{{
    {u'을', u'를'}, {u'이', u'가'}, {u'은', u'는'}, {u'과', u'와'}}};

// Rewrites the particle at `position` to fit `formatted`; returns the new position.
qsizetype fixParticle(const QString& formatted, const QString& text, qsizetype position, QString& out) {
    // Needs a position inside the text, which the caller checks. Example: "5000원" ends in ㄴ, so a
    // following 를 is written as 을; "2배" ends in a vowel, so 을 becomes 를.
    const int c = _finalConsonant(formatted);
    const QChar next = text.at(position);
    for (const auto& [first, second] : kParticlePairs) {
        if (next == QChar(first) || next == QChar(second)) {
            out += QChar(c != 0 ? first : second);
            return position + 1;
        }
    }
    // 으로 is two characters long and 로 one, hence the different steps forward. After "12일", which
    // ends in ㄹ, 으로 shrinks to 로; after "3건" a lone 로 grows to 으로. A form that already fits is
    // left for the caller to copy.
    const bool plain = c == 0 || c == 8;  // no final consonant, or ㄹ, takes 로
    if (QStringView(text).mid(position).startsWith(u"으로")) {
        if (!plain) return position;
        out += QStringLiteral("로");
        return position + 2;
    }
    if (next == QChar(u'로') && !plain) {
        out += QStringLiteral("으로");
        return position + 1;
    }
    return position;
}

}  // namespace

QString rejectReasonName(AiReportRejectReason reason) {
    switch (reason) {
    case AiReportRejectReason::nullValue:
        return QStringLiteral("nullValue");
    case AiReportRejectReason::rawDigit:
        return QStringLiteral("rawDigit");
    case AiReportRejectReason::unknownPath:
        break;
    }
    return QStringLiteral("unknownPath");
}

// Walks the path one dot segment at a time: "categories[1].name" takes the key "categories", then
// element 1, then the key "name". The result points into `root`, so it holds only while that
// document lives unchanged. An empty segment, as in "a..b", gives nullptr.
const Json* _resolvePath(const Json& root, const QString& path) {
    const Json* current = &root;
    for (const QString& segment : path.split(QLatin1Char('.'))) {
        if (segment.isEmpty()) return nullptr;
        const qsizetype bracket = segment.indexOf(QLatin1Char('['));
        const QString key = bracket < 0 ? segment : segment.left(bracket);
        // A segment may begin with a bracket; the index then applies to the value reached so far.
        if (!key.isEmpty()) {
            if (!current->is_object()) return nullptr;
            const auto found = current->find(key.toStdString());
            if (found == current->end() || found->is_null()) return nullptr;
            current = &*found;
        }
        if (bracket < 0) continue;
        // One segment may carry several indexes: "a[0][2]" goes two arrays deep.
        QRegularExpressionMatchIterator indexes = listIndexPattern().globalMatch(segment, bracket);
        while (indexes.hasNext()) {
            const QRegularExpressionMatch index = indexes.next();
            bool ok = false;
            const qint64 n = index.captured(1).toLongLong(&ok);
            // The conversion fails for an index too large for 64 bits, so `ok` is tested before n
            // is used.
            if (!ok || !current->is_array() || n < 0 || n >= qint64(current->size())) return nullptr;
            current = &(*current)[size_t(n)];
        }
    }
    return current->is_null() ? nullptr : current;
}

// Called after _resolvePath found nothing, to tell a null value from a wrong path. With "budget"
// null, the path "budget" exists, but "budget.total" does not, because its parent is no object. A
// leaf with an index counts as absent.
bool _pathExists(const Json& root, const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString leaf = dot < 0 ? path : path.mid(dot + 1);
    if (leaf.contains(QLatin1Char('['))) return false;
    const Json* parent = dot < 0 ? &root : _resolvePath(root, path.left(dot));
    return parent && parent->is_object() && parent->contains(leaf.toStdString());
}

// A locale other than "ja" and "en" gets the Korean forms.
const AiReportUnits& _unitsFor(const QString& locale) {
    if (locale == QLatin1String("ja")) return kJapaneseUnits;
    if (locale == QLatin1String("en")) return kEnglishUnits;
    return kKoreanUnits;
}

// The last key of the path decides the unit, so a payload key has to be named for what it holds:
// 12 under "elapsedDays" gives "12 days" in English, -8 under "deltaPct" gives "8%". Expects a
// string or a number; the conversion to double throws for other types.
QString _formatValue(const QString& path, const Json& value, const CurrencyFormatter& formatter, const QString& locale) {
    const AiReportUnits& units = _unitsFor(locale);
    if (value.is_string()) {
        const QString text = jsonString(value);
        const QRegularExpressionMatch date = isoDatePattern().match(text);
        // The year is dropped: "2025-06-07" reads "Jun 7" in English.
        if (date.hasMatch()) return units.date(date.captured(2).toInt(), date.captured(3).toInt());
        return text;
    }
    // Without a dot, lastIndexOf gives -1 and the whole path is the key. An index is then cut off,
    // so "w[2]" is judged as "w".
    QString key = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
    key.remove(indexStripPattern());
    // Signs are never shown: the template's words carry the direction.
    const double real = std::fabs(value.get<double>());
    // is_number_integer also holds for unsigned values, hence the second test. Signed integers
    // keep their exact size; the others go through the double, so 2.6 becomes 3.
    const qint64 n = value.is_number_integer() && !value.is_number_unsigned()
                         ? qint64(std::llabs(value.get<qint64>()))
                         : qint64(roundHalfAwayFromZero(real));
    if (key.endsWith(QLatin1String("Days"))) return units.days(n);
    if (key.endsWith(QLatin1String("Pct"))) return QString::number(n) + QLatin1Char('%');
    if (key.endsWith(QLatin1Char('X'))) {
        // Rounded in tenths: 2.46 gives 24.6, then 25, then "2.5"; 3.04 gives 30 and, with the
        // zero trimmed, "3".
        const double tenths = double(roundHalfAwayFromZero(real * 10.0)) / 10.0;
        return units.multiple(narrativeTrimZero(QString::number(tenths, 'f', 1)));
    }
    if (key == QLatin1String("count") || key.endsWith(QLatin1String("Count"))) return units.count(n);
    if (key == QLatin1String("paceIndex")) return QString::number(n);
    if (key == QLatin1String("w")) return units.week(n);
    // Money is the fallback for a number whose key matched none of the rules above.
    return formatter.format(n);
}

// Catches a template that writes the unit itself: "{{period.elapsedDays}} days" would otherwise
// read "12 days days". The unit must end the formatted value and also come next in the text.
std::optional<qsizetype> _duplicatedUnitAfter(const QString& formatted, const QString& text, qsizetype position) {
    if (position < 0 || position >= text.size()) return std::nullopt;
    static const QStringList units{"주차", "퍼센트", "일", "원", "배", "건", "개", "번", "회", "%", "日",
                                   "倍",   "件",     "週", " days", " day", " items", " item", "x"};
    for (const QString& unit : units) {
        if (!formatted.endsWith(unit)) continue;
        qsizetype at = position;
        while (at < text.size() && text.at(at).isSpace()) ++at;
        // The spaces in the text are already passed, so the unit is compared without its own
        // leading space. When it is not repeated, the caller's position stays and those spaces are
        // kept.
        const QString bare = unit.trimmed();
        if (QStringView(text).mid(at).startsWith(bare)) return at + bare.size();
    }
    return std::nullopt;
}

// Precomposed Hangul syllables are laid out in runs of 28, one per final consonant, the first
// having none. 일 is 7036 past the start, and 7036 % 28 is 8, the place of ㄹ.
int _finalConsonant(const QString& value) {
    if (value.isEmpty()) return 0;
    const char16_t last = value.back().unicode();
    if (last >= 0xAC00 && last <= 0xD7A3) return (last - 0xAC00) % 28;
    // How the digit is read: 일, 칠, 팔 end in ㄹ; 영, 삼, 육 in another consonant.
    if (last == u'1' || last == u'7' || last == u'8') return 8;
    // 1 merely stands for a final consonant other than ㄹ; fixParticle tells apart 0, 8 and the
    // rest.
    if (last == u'0' || last == u'3' || last == u'6') return 1;
    return 0;
}

// Checks the whole template for digits first, then copies text and values in turn, with `position`
// marking how much of the template is used up. The first refusal ends the work, so no partly
// filled text is returned.
AiReportTextResult renderAiReportText(const CurrencyFormatter& formatter, const QString& locale, const Json& payload,
                                      const QString& text) {
    // The placeholders are taken out first because a path may hold digits, as in
    // "categories[0].name".
    QString bare = text;
    bare.remove(placeholderPattern());
    const QRegularExpressionMatch digit = rawDigitPattern().match(bare);
    if (digit.hasMatch()) return AiReportTextResult::rejected(AiReportRejectReason::rawDigit, digit.captured());

    QString out;
    qsizetype position = 0;
    QRegularExpressionMatchIterator placeholders = placeholderPattern().globalMatch(text);
    while (placeholders.hasNext()) {
        const QRegularExpressionMatch placeholder = placeholders.next();
        // A repeated unit or a particle never holds a brace, so the next placeholder lies ahead.
        if (placeholder.capturedStart() < position) continue;
        out += QStringView(text).mid(position, placeholder.capturedStart() - position);
        const QString path = placeholder.captured(1);
        const Json* value = _resolvePath(payload, path);
        if (!value)
            return AiReportTextResult::rejected(
                _pathExists(payload, path) ? AiReportRejectReason::nullValue : AiReportRejectReason::unknownPath, path);
        // A boolean, an object or an array exists in the payload but has no wording, so it is
        // refused like an unknown path.
        if (!value->is_string() && !value->is_number()) return AiReportTextResult::rejected(AiReportRejectReason::unknownPath, path);
        const QString formatted = _formatValue(path, *value, formatter, locale);
        out += formatted;
        position = placeholder.capturedEnd();
        // A repeated unit is passed before the particle is fitted, since the particle follows it.
        // In "{{period.elapsedDays}}일를" with 12, the second 일 is skipped and 를 becomes 을: "12일을".
        // The other way round, fixParticle would meet 일 and change nothing.
        if (const std::optional<qsizetype> past = _duplicatedUnitAfter(formatted, text, position)) position = *past;
        if (locale == QLatin1String("ko") && position < text.size()) position = fixParticle(formatted, text, position, out);
    }
    out += QStringView(text).mid(position);
    // Searches the finished text, so a brace brought in by an inserted name refuses it too.
    const QRegularExpressionMatch brace = leftoverBracePattern().match(out);
    if (brace.hasMatch()) return AiReportTextResult::rejected(AiReportRejectReason::unknownPath, brace.captured());
    return AiReportTextResult::ofText(out);
}

std::optional<QString> renderOrNull(const Json& value, const CurrencyFormatter& formatter, const QString& locale,
                                    const Json& payload, const AiReportRejected& onRejected) {
    // A missing, non-text or blank value gives none without a call to onRejected; that is kept for
    // templates that were refused.
    if (!value.is_string()) return std::nullopt;
    const QString text = jsonString(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    AiReportTextResult result = renderAiReportText(formatter, locale, payload, text);
    if (result.accepted()) return std::move(result.text);
    // Calling an empty std::function throws, so the callback may be left out only because of this
    // test.
    if (onRejected) onRejected(result.reason, result.detail);
    return std::nullopt;
}

Result<AiReportEntity> parseAiReport(const QString& fingerprint, const CurrencyFormatter& formatter, const QString& locale,
                                     const AiReportRejected& onRejected, const Json& payload, const Json& reply) {
    // A null value to which `field` can return a reference when the reply lacks a key;
    // renderOrNull then treats it as no text.
    static const Json kMissing;
    auto field = [&reply](const char* key) -> const Json& {
        if (!reply.is_object()) return kMissing;
        const auto found = reply.find(key);
        return found == reply.end() ? kMissing : *found;
    };
    auto render = [&](const Json& value) { return renderOrNull(value, formatter, locale, payload, onRejected); };

    AiReportEntity entity;
    entity.fingerprint = fingerprint;
    entity.headline = render(field("headline")).value_or(QString());
    // Comes before the sections, so an overlong headline ends the parse without rendering them. A
    // refused headline merely becomes empty.
    if (entity.headline.size() > kMaxHeadline)
        return Failure(QStringLiteral("ai_report_empty_narrative: headline too long: ") + QString::number(entity.headline.size()));

    static const QStringList order{QStringLiteral("main"), QStringLiteral("notable"), QStringLiteral("action")};
    // One slot for each known id, which gives the sections their fixed order whatever order the
    // reply uses.
    std::array<std::optional<QString>, 3> taken;
    const Json& sections = field("sections");
    if (sections.is_array()) {
        for (const Json& element : sections) {
            if (!element.is_object()) continue;
            const auto id = element.find("id");
            if (id == element.end() || !id->is_string()) continue;
            const qsizetype slot = order.indexOf(jsonString(*id));
            // The first valid section of an id wins, and later ones are not even rendered. A
            // refused or overlong one leaves its slot open, so a later element with the same id
            // can still fill it.
            if (slot < 0 || taken[size_t(slot)]) continue;
            const auto body = element.find("body");
            const std::optional<QString> text = render(body == element.end() ? kMissing : *body);
            if (text && text->size() <= kMaxSectionOrTip) taken[size_t(slot)] = text;
        }
    }
    for (size_t slot = 0; slot < taken.size(); ++slot)
        if (taken[slot]) entity.sections.append({order[qsizetype(slot)], *taken[slot]});

    const Json& tips = field("tips");
    if (tips.is_array()) {
        // Looks at the first two elements alone; a third does not step in for a refused one.
        for (size_t i = 0; i < std::min<size_t>(2, tips.size()); ++i) {
            const std::optional<QString> tip = render(tips[i]);
            if (tip && tip->size() <= kMaxSectionOrTip) entity.tips.append(*tip);
        }
    }
    if (entity.sections.isEmpty()) return Failure(QStringLiteral("ai_report_empty_narrative: no valid sections after validation"));
    return Success<AiReportEntity>{std::move(entity)};
}

}  // namespace quillet
