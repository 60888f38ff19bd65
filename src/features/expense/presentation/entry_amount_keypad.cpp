/*
 * Turns one key press into the next keypad state plus what the screen has to do about it, for the
 * amount and for the unit price. The functions keep no state: the caller stores the returned
 * keypad and passes it in with the next key. Physical keys are first translated into the same key
 * names the on-screen buttons use. The amount keypad either extends a plain number, reported to
 * the form at each change, or builds an expression whose result is reported only when it ends.
 */
#include "features/expense/presentation/entry_amount_keypad.h"

#include "features/expense/domain/calculator_utils.h"

#include <Qt>

namespace quillet {

namespace {

bool isOperatorKey(const QString& key) {
    return key == QLatin1String("+") || key == QLatin1String("-") || key == QStringLiteral("×") || key == QStringLiteral("÷");
}

bool endsWithOperator(const QString& expression) {
    return !expression.isEmpty() && isOperatorKey(expression.right(1));
}

bool holdsOperator(const QString& expression) {
    for (const QChar c : expression) {
        if (isOperatorKey(QString(c))) return true;
    }
    return false;
}

int digitCount(qint64 value) { return int(QString::number(value).size()); }

// Gives 0 for text that is no whole number or exceeds 64 bits, so an emptied expression counts as
// 0.
qint64 wholeNumberOf(const QString& text) {
    bool parsed = false;
    const qint64 value = text.toLongLong(&parsed);
    return parsed ? value : 0;
}

// Leaves calculation mode with the amount `n`, which is then the typed one.
void finishExpression(EntryAmountKeyOutcome& outcome, qint64 n) {
    // `replaceOnNextDigit` stays as it was: after a backspace typing goes on from `n`, while "="
    // sets the flag itself.
    outcome.amount = n;
    outcome.keypad.keypadAmount = n;
    outcome.keypad.expression.clear();
    outcome.keypad.isExpressionMode = false;
}

}  // namespace

// Opened on 1250, the digit 3 gives 3, but "+" gives "1250+", since operators work on the current
// amount.
EntryAmountKeypad EntryAmountKeypad::openedOn(qint64 formAmount) {
    EntryAmountKeypad keypad;
    keypad.replaceOnNextDigit = true;
    keypad.keypadAmount = formAmount;
    return keypad;
}

EntryAmountKeyOutcome pressAmountKey(const EntryAmountKeypad& keypad, const QString& key, qint64 formAmount,
                                     const EntryAmountKeyRules& rules) {
    EntryAmountKeyOutcome outcome{keypad, std::nullopt, std::nullopt, false};
    EntryAmountKeypad& next = outcome.keypad;
    // `keypad` stays the state before the key and `next` is the copy being changed, so the
    // conditions below read old values.
    const bool calculating = keypad.isExpressionMode && !keypad.expression.isEmpty();

    if (key == QLatin1String("close")) {
        if (calculating) {
            const qint64 n = CalculatorUtils::evaluateExpression(keypad.expression);
            finishExpression(outcome, n);
        }
        outcome.activeStep = -1;
    } else if (key == QLatin1String("backspace")) {
        if (calculating) {
            next.expression.chop(1);
            // "12+3" becomes "12+" and stays an expression; one more backspace leaves "12", which
            // has nothing to calculate and becomes the typed amount.
            if (!holdsOperator(next.expression)) {
                const qint64 remaining = wholeNumberOf(next.expression);
                finishExpression(outcome, remaining);
            }
        } else {
            const QString digits = QString::number(keypad.currentAmount(formAmount));
            const qint64 shorter = digits.size() <= 1 ? 0 : wholeNumberOf(digits.chopped(1));
            next.keypadAmount = shorter;
            outcome.amount = shorter;
        }
    } else if (key == QLatin1String("done")) {
        const qint64 n = calculating ? CalculatorUtils::evaluateExpression(keypad.expression) : formAmount;
        // A result of 0 or less leaves the keypad and panel as they are. Outside a calculation the
        // form's amount counts, so earlier outcomes must already have been applied to it.
        if (n > 0) {
            finishExpression(outcome, n);
            outcome.activeStep = rules.doneClosesPanel ? -1 : 2;
            outcome.focusStoreField = !rules.doneClosesPanel;
        }
    } else if (key == QLatin1String("=")) {
        if (calculating) {
            const qint64 n = CalculatorUtils::evaluateExpression(keypad.expression);
            finishExpression(outcome, n);
            // After "=" a digit starts a new amount, while an operator carries on from the result.
            next.replaceOnNextDigit = true;
        }
    } else if (key == QLatin1String("00") || key == QLatin1String("000")) {
        if (keypad.isExpressionMode) {
            if (keypad.expression.size() < rules.groupedExpressionLimit - key.size()) next.expression += key;
        } else if (!keypad.replaceOnNextDigit && keypad.keypadAmount >= 1 &&
                   digitCount(keypad.keypadAmount) <= rules.groupedDigitLimit - key.size()) {
            next.keypadAmount = wholeNumberOf(QString::number(keypad.keypadAmount) + key);
            outcome.amount = next.keypadAmount;
        }
    } else if (isOperatorKey(key)) {
        const qint64 current = keypad.currentAmount(formAmount);
        // The first operator moves the amount into the expression: 500 and "+" give "500+".
        // Pressing "×" next replaces the sign, giving "500×", so two operators never stand side by
        // side.
        if (current > 0 || !keypad.expression.isEmpty()) {
            next.replaceOnNextDigit = false;
            if (!keypad.isExpressionMode) {
                next.expression = QString::number(current) + key;
                next.isExpressionMode = true;
            } else if (endsWithOperator(keypad.expression)) {
                next.expression = keypad.expression.chopped(1) + key;
            } else {
                next.expression += key;
            }
        }
    } else if (key.size() == 1 && key[0].isDigit()) {
        if (keypad.isExpressionMode) {
            // No amount is reported here, so the form keeps its old one until the expression ends.
            if (keypad.expression.size() < 20) next.expression += key;
        } else if (keypad.replaceOnNextDigit) {
            next.keypadAmount = wholeNumberOf(key);
            next.replaceOnNextDigit = false;
            outcome.amount = next.keypadAmount;
        } else if (digitCount(keypad.keypadAmount) < 10) {
            next.keypadAmount = keypad.keypadAmount == 0 ? wholeNumberOf(key) : wholeNumberOf(QString::number(keypad.keypadAmount) + key);
            outcome.amount = next.keypadAmount;
        }
    }
    return outcome;
}

EntryUnitPriceKeypad EntryUnitPriceKeypad::openedOn(std::optional<qint64> seed) {
    EntryUnitPriceKeypad keypad;
    keypad.value = seed.value_or(0);
    // Without a seed, or with one of 0, there is no price to replace and digits are simply
    // appended.
    keypad.replaceOnNextDigit = keypad.value > 0;
    return keypad;
}

EntryUnitPriceKeyOutcome pressUnitPriceKey(const EntryUnitPriceKeypad& keypad, const QString& key) {
    EntryUnitPriceKeyOutcome outcome{keypad};
    outcome.revealPriceDisplay = key != QLatin1String("close") && key != QLatin1String("done");
    if (key == QLatin1String("close")) {
        outcome.close = true;
        outcome.keypad.value = 0;
    } else if (key == QLatin1String("done")) {
        // Unlike the amount keypad, "done" closes even at 0, but then commits no item.
        if (keypad.value > 0) {
            outcome.commitItem = true;
            outcome.committedPrice = keypad.value;
        }
        outcome.close = true;
        outcome.keypad.value = 0;
    } else if (key == QLatin1String("backspace")) {
        // Once the seeded price is being corrected, the next digit extends it: 1250 becomes 125,
        // then 7 gives 1257.
        outcome.keypad.replaceOnNextDigit = false;
        const QString digits = QString::number(keypad.value);
        outcome.keypad.value = digits.size() <= 1 ? 0 : wholeNumberOf(digits.chopped(1));
    } else if (key == QStringLiteral("·")) {
        // The price is whole: the point key does nothing.
    } else if (!key.isEmpty() && key[0].isDigit()) {
        const QString candidate =
            (keypad.value == 0 || keypad.replaceOnNextDigit) ? key : QString::number(keypad.value) + key;
        // A key that would exceed ten digits is dropped whole: 123456789 with "00" stays
        // 123456789.
        if (candidate.size() <= 10) {
            outcome.keypad.replaceOnNextDigit = false;
            outcome.keypad.value = wholeNumberOf(candidate);
        }
    }
    return outcome;
}

std::optional<QString> keypadKeyForKeyPress(int qtKey, const QString& text, bool withOperators) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return QString(QChar(u'0' + (qtKey - Qt::Key_0)));
    if (qtKey == Qt::Key_Backspace) return QStringLiteral("backspace");
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) return QStringLiteral("done");
    if (qtKey == Qt::Key_Escape) return QStringLiteral("close");
    // The keys above work on both keypads; from here on they make sense only where expressions can
    // be typed.
    if (!withOperators) return std::nullopt;
    // The typed text is compared too, as some layouts report another key code for the same
    // character.
    if (qtKey == Qt::Key_Plus || text == QLatin1String("+")) return QStringLiteral("+");
    if (qtKey == Qt::Key_Minus || text == QLatin1String("-")) return QStringLiteral("-");
    if (qtKey == Qt::Key_Asterisk || text == QLatin1String("*")) return QStringLiteral("×");
    if (qtKey == Qt::Key_Slash || text == QLatin1String("/")) return QStringLiteral("÷");
    if (qtKey == Qt::Key_Equal || text == QLatin1String("=")) return QStringLiteral("=");
    return std::nullopt;
}

}  // namespace quillet
