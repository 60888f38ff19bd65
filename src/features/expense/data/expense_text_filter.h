#pragma once

#include <QString>

namespace quillet {

// How SQL narrows the expenses to those that may hold a search needle
// (see expenseHoldsNeedle) before the exact test runs on what it read. Each
// way reads a superset of the holders, never fewer:
// - fullText: a needle of three characters or more, through the trigram
//   table (FTS5 folds every character QString folds alike);
// - like: a shorter needle, or no trigram table: LIKE over the rows of the
//   period, each character literal (escaped) where LIKE's ASCII-only case
//   rule equals QString's, else "_";
// - none: an empty needle, or one LIKE cannot carry (a NUL): no text clause.
class ExpenseTextFilter {
public:
    enum class Way { none, fullText, like };

    ExpenseTextFilter(const QString& needle, bool fullTextTablePresent);

    Way way() const { return _way; }
    // The FTS5 query: the needle as one quoted phrase, so no character of
    // it is query syntax.
    QString fullTextPhrase() const;
    // "%...%" with ESCAPE '\'.
    QString likePattern() const;

    // Whether the trigram table folds alike every character QString takes
    // as equal to `c` without case. The FTS5 of this SQLite folds scripts
    // cased in later Unicode versions (Cherokee, Georgian Mtavruli, Osage,
    // Adlam, newer Latin and Cyrillic letters) otherwise, so only classes
    // within the scripts both fold alike qualify, and caseless characters.
    static bool trigramsFoldAsQString(char32_t c);

private:
    QString _needle;
    Way _way = Way::none;
};

}  // namespace quillet
