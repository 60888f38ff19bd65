#pragma once

#include <QFont>
#include <QMargins>
#include <QWidget>

#include <optional>

namespace quillet {

// The label inside the entry screens' save button. While a move to another
// ledger is pending it reads "Move" over the target ledger's name (and, for
// assistive technology, "Move to <name>"); the given label is then not shown.
class ExpenseSaveButtonLabel : public QWidget {
public:
    ExpenseSaveButtonLabel(const QString& label, std::optional<QString> targetLedgerName, int fontSize,
                           std::optional<QFont::Weight> weight = std::nullopt, QWidget* parent = nullptr);

    // The button's inner padding: 4 above and below for the two-line form, else 14.
    static QMargins verticalPadding(bool twoLines) { return twoLines ? QMargins(0, 4, 0, 4) : QMargins(0, 14, 0, 14); }
};

}  // namespace quillet
