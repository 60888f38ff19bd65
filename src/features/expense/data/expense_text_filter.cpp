#include "features/expense/data/expense_text_filter.h"

#include "core/database/sql_like.h"

#include <QChar>
#include <QHash>
#include <QList>

#include <algorithm>

namespace quillet {

namespace {

constexpr qsizetype kTrigramLength = 3;

// For each code point that others fold to (as QString compares without
// case), those others. Cased letters all lie below U+20000.
const QHash<char32_t, QList<char32_t>>& foldedFromTable() {
    static const QHash<char32_t, QList<char32_t>> table = [] {
        QHash<char32_t, QList<char32_t>> built;
        for (char32_t c = 0; c < 0x20000; ++c) {
            if (QChar::isSurrogate(c)) continue;
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded != c) built[folded].append(c);
        }
        return built;
    }();
    return table;
}

// Whether LIKE matches exactly the characters QString takes as equal to `c`:
// `c` itself, and for an ASCII letter its other ASCII case (LIKE folds
// those only). "k" is not one: the Kelvin sign folds to it.
bool likeComparesAsQString(char32_t c) {
    const char32_t folded = QChar::toCaseFolded(c);
    QList<char32_t> equal = foldedFromTable().value(folded);
    equal.append(folded);
    for (const char32_t other : equal) {
        if (other == c) continue;
        if (c < 0x80 && other < 0x80) continue;
        return false;
    }
    return true;
}

// Every character QString takes as equal to `c` without case, `c` included.
QList<char32_t> caseClassOf(char32_t c) {
    const char32_t folded = QChar::toCaseFolded(c);
    QList<char32_t> equal = foldedFromTable().value(folded);
    equal.append(folded);
    if (!equal.contains(c)) equal.append(c);
    return equal;
}

// Latin, Greek (but the yot), Cyrillic to U+0527, Armenian, Latin and Greek
// extended, letterlike and number forms, circled and fullwidth letters,
// Deseret: the blocks whose folding the FTS5 in use shares with QString.
bool inSharedFoldingBlock(char32_t c) {
    struct Block {
        char32_t first, last;
    };
    static constexpr Block kBlocks[] = {{0x0000, 0x037E}, {0x0380, 0x0527}, {0x0530, 0x058F}, {0x1E00, 0x1FFF},
                                        {0x2100, 0x218F}, {0x24B6, 0x24E9}, {0xFF21, 0xFF5A}, {0x10400, 0x1044F}};
    for (const Block& block : kBlocks)
        if (c >= block.first && c <= block.last) return true;
    return false;
}

}  // namespace

bool ExpenseTextFilter::trigramsFoldAsQString(char32_t c) {
    const QList<char32_t> equal = caseClassOf(c);
    if (equal.size() == 1) return true;  // caseless: Hangul, kana, ideographs, digits
    for (const char32_t other : equal)
        if (!inSharedFoldingBlock(other)) return false;
    return true;
}

namespace {
bool trigramsServe(const QString& needle) {
    const QList<uint> characters = needle.toUcs4();
    return std::all_of(characters.begin(), characters.end(),
                       [](uint c) { return ExpenseTextFilter::trigramsFoldAsQString(char32_t(c)); });
}
}  // namespace

ExpenseTextFilter::ExpenseTextFilter(const QString& needle, bool fullTextTablePresent) : _needle(needle) {
    if (needle.isEmpty() || needle.contains(QChar(0))) _way = Way::none;
    else if (fullTextTablePresent && needle.toUcs4().size() >= kTrigramLength && trigramsServe(needle)) _way = Way::fullText;
    else _way = Way::like;
}

QString ExpenseTextFilter::fullTextPhrase() const {
    QString quoted = _needle;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ExpenseTextFilter::likePattern() const {
    QString pattern = QStringLiteral("%");
    for (const char32_t c : _needle.toUcs4()) {
        if (likeComparesAsQString(c)) pattern += sqlLikeLiteral(QString::fromUcs4(&c, 1));
        else pattern += QLatin1Char('_');
    }
    return pattern + QLatin1Char('%');
}

}  // namespace quillet
