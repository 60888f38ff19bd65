/*
 * Computes the distance row by row, keeping only the last finished row and the one being filled.
 */
#include "core/text/edit_distance.h"

#include <algorithm>
#include <vector>

namespace quillet {

qsizetype editDistance(QStringView a, QStringView b) {
    if (a.isEmpty()) return b.size();
    if (b.isEmpty()) return a.size();
    std::vector<qsizetype> previous(b.size() + 1);
    std::vector<qsizetype> current(b.size() + 1);
    // Row zero: reaching the first j units of b from nothing takes j insertions.
    for (qsizetype j = 0; j <= b.size(); ++j) previous[j] = j;
    for (qsizetype i = 0; i < a.size(); ++i) {
        current[0] = i + 1;
        for (qsizetype j = 0; j < b.size(); ++j) {
            const qsizetype substitution = previous[j] + (a[i] == b[j] ? 0 : 1);
            // The three candidates are an insertion, a deletion and a substitution, free when the
            // units are equal.
            current[j + 1] = std::min({current[j] + 1, previous[j + 1] + 1, substitution});
        }
        // The finished row becomes the previous one, which is why the result is read from there.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

}  // namespace quillet
