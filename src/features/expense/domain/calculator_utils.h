#pragma once

#include <QString>

namespace quillet {

// The keypad's calculator expression (digits and + - × ÷).
class CalculatorUtils {
public:
    // Numbers grouped by three with commas, a number before × or ÷ in
    // parentheses, operators between blanks: "120×3+50" shows as
    // "(120) × 3 + 50". An empty expression shows the amount ("0" for none).
    static QString formatExpressionForDisplay(const QString& expression, qint64 amount);

    // The whole, non-negative amount of the expression: × and ÷ before + and
    // -, left to right within a level; a division by 0 is skipped, a text
    // that is not a number counts as 0 and a trailing operator is ignored.
    // The result is rounded half away from zero and made positive; a result
    // beyond the 64-bit range is clamped to its largest value. Never fails.
    static qint64 evaluateExpression(const QString& expression);
};

}  // namespace quillet
