#pragma once

#include "core/time/stored_time_reader.h"
#include "models/expense_brief.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillet {

class Statement;

// Builds ExpenseBriefs straight from a statement that selects
// `selectList()`, with ExpenseRowReader's rule for each column (a required
// column of the wrong type throws the same RecordFormatError), so a brief
// holds what the whole record read of the row holds. A row whose other
// columns are empty (no receipt, items, instalment plan, fixed template or
// suggestion: most rows) is marked complete at the mark the reader is given,
// so its record needs no second read. Stores, categories and payment methods
// repeat from row to row: each distinct text becomes a QString once. One
// reader per query.
class ExpenseBriefReader {
public:
    static const QString& selectList();

    // `readAt`: the ledger's mark taken before the read began; none marks
    // no brief complete.
    explicit ExpenseBriefReader(std::optional<LedgerReadMark> readAt = std::nullopt) : _readAt(readAt) {}

    ExpenseBrief read(const Statement& statement);
    // briefHoldsNeedle for a brief this reader made: a store shared with
    // earlier rows (one text, see RepeatedTexts) is tested once per needle.
    bool holdsNeedle(const ExpenseBrief& brief, const QString& needle);

private:
    // The text of a column as Statement::columnText gives it, shared by the
    // rows that hold the same bytes.
    class RepeatedTexts {
    public:
        QString of(const Statement& statement, int column);

    private:
        struct Hash {
            using is_transparent = void;
            size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
        };
        std::unordered_map<std::string, QString, Hash, std::equal_to<>> _texts;
    };

    std::optional<LedgerReadMark> _readAt;
    StoredTimeReader _times;
    RepeatedTexts _stores;
    RepeatedTexts _categories;
    RepeatedTexts _paymentMethods;
    // Keyed by the shared text's characters, which _stores keeps alive.
    std::unordered_map<const QChar*, bool> _storeHoldsNeedle;
    QString _testedNeedle;
};

}  // namespace quillet
