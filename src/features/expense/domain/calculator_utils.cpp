#include "features/expense/domain/calculator_utils.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>
#include <vector>

namespace quillet {

namespace {

bool isOperator(QChar c) {
    return c == u'+' || c == u'-' || c == u'×' || c == u'÷';
}

// Grouped as the Korean currency format without symbol or decimals, whatever
// the user's currency.
QString grouped(qint64 value) {
    static const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    return korean.toString(value);
}

QStringList tokens(const QString& expression) {
    QStringList result;
    QString number;
    for (const QChar c : expression) {
        if (!isOperator(c)) {
            number += c;
            continue;
        }
        if (!number.isEmpty()) result.append(number);
        number.clear();
        result.append(QString(c));
    }
    if (!number.isEmpty()) result.append(number);
    return result;
}

// One token of an expression being evaluated: an operator, or a number
// (text read as a real number, 0 when it is not one).
struct Term {
    QChar op;  // null for a number
    double value = 0;
    bool isOperator() const { return !op.isNull(); }
};

double numberOf(const QString& text) {
    bool parsed = false;
    const double value = text.toDouble(&parsed);
    return parsed ? value : 0.0;
}

std::vector<Term> termsOf(const QString& expression) {
    std::vector<Term> terms;
    QString number;
    const auto flush = [&] {
        if (!number.isEmpty()) terms.push_back({QChar(), numberOf(number)});
        number.clear();
    };
    for (QChar c : expression) {
        if (c == u'×') c = u'*';
        if (c == u'÷') c = u'/';
        if (c == u'+' || c == u'-' || c == u'*' || c == u'/') {
            flush();
            terms.push_back({c, 0});
        } else {
            number += c;
        }
    }
    flush();
    return terms;
}

double valueOf(const Term& term) { return term.isOperator() ? 0.0 : term.value; }

}  // namespace

qint64 CalculatorUtils::evaluateExpression(const QString& expression) {
    const std::vector<Term> terms = termsOf(expression);
    if (terms.empty()) return 0;

    // × and ÷ first: each run "a op b op c" becomes one number.
    const auto multiplies = [&](std::size_t i) {
        return i + 2 < terms.size() && (terms[i + 1].op == u'*' || terms[i + 1].op == u'/');
    };
    std::vector<Term> sums;
    for (std::size_t i = 0; i < terms.size();) {
        if (!multiplies(i)) {
            sums.push_back(terms[i]);
            ++i;
            continue;
        }
        double value = valueOf(terms[i]);
        while (multiplies(i)) {
            const double operand = valueOf(terms[i + 2]);
            if (terms[i + 1].op == u'*') value *= operand;
            else if (operand != 0) value /= operand;
            i += 2;
        }
        sums.push_back({QChar(), value});
        i += 1;
    }

    double sum = valueOf(sums[0]);
    for (std::size_t i = 1; i + 1 < sums.size(); i += 2) {
        if (sums[i].op == u'+') sum += valueOf(sums[i + 1]);
        else if (sums[i].op == u'-') sum -= valueOf(sums[i + 1]);
    }
    if (!std::isfinite(sum)) return 0;
    // A product of two long numbers can pass the 64-bit range, where llround
    // is undefined: such a result is clamped to the largest amount.
    const double magnitude = std::fabs(sum);
    constexpr double kLargestBelow2To63 = 9223372036854774784.0;
    if (magnitude >= kLargestBelow2To63) return std::numeric_limits<qint64>::max();
    return std::llround(magnitude);
}

QString CalculatorUtils::formatExpressionForDisplay(const QString& expression, qint64 amount) {
    if (expression.isEmpty()) return amount == 0 ? QStringLiteral("0") : grouped(amount);
    const QStringList parts = tokens(expression);
    QString display;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& token = parts[i];
        if (token.size() == 1 && isOperator(token[0])) {
            display += u' ' + token + u' ';
            continue;
        }
        bool parsed = false;
        const qint64 value = token.toLongLong(&parsed);
        const QString number = grouped(parsed ? value : 0);
        const bool multiplies = i + 1 < parts.size() && (parts[i + 1] == QStringLiteral("×") || parts[i + 1] == QStringLiteral("÷"));
        display += multiplies ? u'(' + number + u')' : number;
    }
    while (display.endsWith(u' ')) display.chop(1);
    return display;
}

}  // namespace quillet
