#pragma once

#include <QRegularExpression>
#include <QString>

namespace quillet {

// Regular expressions read the way JavaScript reads them without the Unicode
// flag, as the mobile edition's patterns were written: \d, \w and \b are
// ASCII only, and \s is JavaScript's white-space set, which includes the
// no-break and the ideographic (full-width) space that PCRE's \s without
// Unicode properties would miss. Compile once (`static const`).
QRegularExpression ecmaRegex(const QString& pattern, bool caseInsensitive = false);

// The pattern with every \s rewritten into JavaScript's white-space set,
// inside and outside character classes.
QString ecmaPattern(const QString& pattern);

// JavaScript's String.trim: the same white-space set as \s.
QString ecmaTrimmed(const QString& text);

}  // namespace quillet
