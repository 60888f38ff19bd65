#pragma once

#include <QStringView>

namespace quillet {

// Levenshtein distance over UTF-16 code units (insertion, deletion and
// substitution cost 1), two rows of |b| + 1; an empty text gives the other's
// length.
qsizetype editDistance(QStringView a, QStringView b);

}  // namespace quillet
