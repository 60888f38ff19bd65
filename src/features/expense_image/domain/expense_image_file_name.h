#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

struct Expense;

// The file names offered when a viewed image is saved or shared.
class ExpenseImageFileName {
public:
    static constexpr int kStoreNameUnits = 30;

    // The store name as it may stand in a file name: no character that
    // Windows refuses in a name (`\ / : * ? " < > |` and control
    // characters), blanks collapsed, at most 30 UTF-16 units (a surrogate
    // pair is never split), and no trailing dot.
    static QString cleanStoreName(const QString& store);

    // "yyyy-MM-dd_<store>_<whole amount><suffix>.jpg" for an expense, else
    // "photo_<yyyyMMdd_HHmmss><suffix>.jpg"; the suffix is "_<page>" (from 1)
    // when there is more than one page.
    static QString suggested(const std::optional<Expense>& expense, int pageIndex, int pageCount, const QDateTime& now);

    // The name of the stamped copy: "<suggested without .jpg>_info.png" (or ".jpg").
    static QString withInfo(const QString& suggestedName, bool isPng);
};

}  // namespace quillet
