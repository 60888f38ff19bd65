#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace quillet {

// One row that a recipe read.
struct RecipeEntry {
    int rowIndex = 0;  // zero-based row of the sheet
    QDate date;
    double amount = 0;  // always above zero
    QString store;      // trimmed; empty without such a column or cell
    QString category;
    QString memo;
    bool isIncome = false;

    bool operator==(const RecipeEntry&) const = default;
};

enum class RecipeRowSkipReason { invalidDateFormat, invalidAmount, dateTooOld, unknownEntryType };

// One row that could not be read and is reported to the user.
struct RecipeRowSkip {
    int rowIndex = 0;
    RecipeRowSkipReason reason = RecipeRowSkipReason::invalidDateFormat;

    bool operator==(const RecipeRowSkip&) const = default;
};

struct RecipeParseResult {
    QList<RecipeEntry> entries;   // in row order
    QList<RecipeRowSkip> skipped;  // in row order
    int ignoredRows = 0;           // passed over without a report (totals, notes, blank rows)

    // Entries over entries and skipped rows; 0 when there are neither.
    // Ignored rows do not count.
    double successRate() const {
        const qsizetype read = entries.size() + skipped.size();
        return read == 0 ? 0.0 : double(entries.size()) / double(read);
    }
};

}  // namespace quillet
