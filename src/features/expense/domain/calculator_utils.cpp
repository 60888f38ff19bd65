#include "features/expense/domain/calculator_utils.h"

#include <QLocale>
#include <QStringList>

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

}  // namespace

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
