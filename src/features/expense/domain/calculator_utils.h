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
};

}  // namespace quillet
