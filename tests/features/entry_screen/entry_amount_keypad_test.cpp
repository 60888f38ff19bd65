/*
 * Feeds key sequences to the amount and unit price keypads and compares the amounts, open
 * expressions and panel steps that result. The key functions take a keypad value and return an
 * outcome with the next keypad, so the caller has to carry that state from key to key. For
 * amounts, the form's amount travels along as well: it goes into each key press and is replaced
 * when the outcome sends a new one. The calculator behind the expressions is also tested alone,
 * for precedence, rounding and results too large to store.
 */
#include "features/expense/domain/calculator_utils.h"
#include "features/expense/presentation/entry_amount_keypad.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillet {
namespace {

// Presses the keys in order on a keypad opened on `formAmount`, as the
// screen does: each sent amount becomes the form's amount.
struct KeypadRun {
    EntryAmountKeypad keypad;
    qint64 formAmount = 0;
    // Keeps the last step a key asked for. It stays empty when no key did, which means the panel
    // remained where it was.
    std::optional<int> lastStep;
    // Once set it stays set, so it tells whether any key of the run moved the focus.
    bool focusedStore = false;

    // The keypad and the form start from the same amount, as the key function is given both.
    static KeypadRun openedOn(qint64 amount) { return {EntryAmountKeypad::openedOn(amount), amount}; }
    KeypadRun& press(std::initializer_list<const char*> keys, bool queueEdit = false) {
        for (const char* key : keys) {
            const EntryAmountKeyOutcome outcome = pressAmountKey(keypad, QString::fromUtf8(key), formAmount, queueEdit);
            keypad = outcome.keypad;
            // An outcome without an amount leaves the form alone. Writing a default here would
            // wipe the amount on keys that are ignored.
            if (outcome.amount) formAmount = *outcome.amount;
            if (outcome.activeStep) lastStep = outcome.activeStep;
            focusedStore = focusedStore || outcome.focusStoreField;
        }
        return *this;
    }
};

TEST(EntryAmountKeypad, KeysFollowTheDigitLimitsOperatorsAndFinishingKeys) {
    struct Case {
        const char* name;
        qint64 opening;
        std::initializer_list<const char*> keys;
        qint64 wantAmount;
        // Empty when no calculation is open, either because none was started or because it has
        // ended.
        QString wantExpression;
        // 2 is the store step, -1 closes the panel, and no value means that no key asked for a
        // step.
        std::optional<int> wantStep;
    };
    // Single digits may fill ten places, but 00 and 000 are taken only if the result has at most
    // nine: seven digits and 00 make nine, eight and 00 would make ten. A zero key is ignored as a
    // whole, never shortened to fit. After opening or after =, a digit starts a new number while
    // backspace edits the old one, so 15 becomes 1. An operator instead goes on from the opened
    // amount, so 12000 becomes "12000+".
    const Case cases[] = {
        {"the first digit replaces the opened amount", 12000, {"5"}, 5, "", std::nullopt},
        {"digits extend", 0, {"1", "2", "3"}, 123, "", std::nullopt},
        {"ten digits, no more", 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1"}, 1234567890, "", std::nullopt},
        {"00 on seven digits", 0, {"1", "2", "3", "4", "5", "6", "7", "00"}, 123456700, "", std::nullopt},
        {"00 ignored from eight digits", 0, {"1", "2", "3", "4", "5", "6", "7", "8", "00"}, 12345678, "", std::nullopt},
        {"000 on six digits", 0, {"1", "2", "3", "4", "5", "6", "000"}, 123456000, "", std::nullopt},
        {"000 ignored from seven digits", 0, {"1", "2", "3", "4", "5", "6", "7", "000"}, 1234567, "", std::nullopt},
        {"00 ignored on zero", 0, {"00"}, 0, "", std::nullopt},
        {"00 ignored right after opening", 500, {"00"}, 500, "", std::nullopt},
        {"operator on an empty form does nothing", 0, {"+"}, 0, "", std::nullopt},
        {"operator starts an expression", 12000, {"+"}, 12000, "12000+", std::nullopt},
        {"a second operator replaces the first", 0, {"1", "2", "+", "×"}, 12, "12×", std::nullopt},
        {"= evaluates", 0, {"1", "2", "+", "3", "="}, 15, "", std::nullopt},
        {"after = the next digit starts anew", 0, {"1", "2", "+", "3", "=", "5"}, 5, "", std::nullopt},
        {"after = 00 is ignored", 0, {"1", "2", "+", "3", "=", "00"}, 15, "", std::nullopt},
        {"backspace after = shortens the result", 0, {"1", "2", "+", "3", "=", "backspace"}, 1, "", std::nullopt},
        {"backspace keeps an expression with an operator", 0, {"1", "2", "+", "3", "backspace"}, 12, "12+", std::nullopt},
        {"backspace to the bare number leaves calculation", 0, {"1", "2", "+", "3", "backspace", "backspace"}, 12, "", std::nullopt},
        {"backspace on one digit gives 0", 7, {"backspace"}, 0, "", std::nullopt},
        {"done ignores a trailing operator", 0, {"1", "2", "+", "done"}, 12, "", 2},
        {"done with nothing typed keeps the panel", 0, {"done"}, 0, "", std::nullopt},
        {"done goes on to the store", 0, {"8", "done"}, 8, "", 2},
        {"close evaluates an open expression", 0, {"4", "×", "5", "close"}, 20, "", -1},
        {"close with no expression", 300, {"close"}, 300, "", -1},
    };
    for (const Case& c : cases) {
        KeypadRun run = KeypadRun::openedOn(c.opening);
        run.press(c.keys);
        EXPECT_EQ(run.formAmount, c.wantAmount) << c.name;
        EXPECT_EQ(run.keypad.expression, c.wantExpression) << c.name;
        EXPECT_EQ(run.lastStep, c.wantStep) << c.name;
    }
}

TEST(EntryAmountKeypad, ExpressionsStopAtTwentyCharactersAndDoneInQueueEditClosesThePanel) {
    KeypadRun run = KeypadRun::openedOn(0);
    run.press({"1", "+"});
    // "1+" takes two characters, so 18 of the 30 nines fit and the other 12 are ignored. Within an
    // expression this length is the limit, not the ten digits of a plain amount.
    for (int i = 0; i < 30; ++i) run.press({"9"});
    EXPECT_EQ(run.keypad.expression.size(), 20);
    run.press({"+"});
    EXPECT_EQ(run.keypad.expression.size(), 21);  // operators have no length test

    KeypadRun queue = KeypadRun::openedOn(0);
    // With queueEdit set, done closes the panel with -1 instead of going on to the store with 2.
    queue.press({"5", "done"}, true);
    EXPECT_EQ(queue.lastStep, -1);
    EXPECT_FALSE(queue.focusedStore);
}

TEST(CalculatorEvaluate, FollowsPrecedenceAndNeverFails) {
    struct Case {
        const char* expression;
        qint64 want;
    };
    // Rounding happens once, at the end: 10÷4 is 2.5 and gives 3, and 10÷3×3 gives 10, where
    // rounding in between would give 9. Division by zero keeps the left number, a negative result
    // loses its sign (2-5 gives 3), and a trailing operator is dropped. Text that starts without a
    // number gives 0, and so does "-5".
    const Case cases[] = {
        {"", 0},       {"1+2×3", 7},  {"10÷4", 3},    {"10÷3×3", 10}, {"5÷0", 5},
        {"2-5", 3},    {"12×", 12},   {"-5", 0},      {"12000+3500×2", 19000},
        {"abc", 0},    {"7", 7},      {"1.5+1", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(CalculatorUtils::evaluateExpression(QString::fromUtf8(c.expression)), c.want) << c.expression;
}

TEST(CalculatorEvaluate, AProductPastTheSixtyFourBitRangeIsClamped) {
    // A ten-digit amount by a nine-digit one, twice: far past 2^63.
    EXPECT_EQ(CalculatorUtils::evaluateExpression(QStringLiteral("9999999999×999999999×999999999")),
              std::numeric_limits<qint64>::max());
    // Past the range of a double the sum is not finite: 0.
    QString huge = QStringLiteral("9999999999");
    // 41 factors of nearly 10^10 make about 10^410, while a double ends near 1.8×10^308. Infinity
    // has to be recognised before the clamp, or this would give the largest qint64 instead of 0.
    for (int i = 0; i < 40; ++i) huge += QStringLiteral("×9999999999");
    EXPECT_EQ(CalculatorUtils::evaluateExpression(huge), 0);

    // Typed on the keypad, the product arrives as a whole, non-negative amount.
    KeypadRun run = KeypadRun::openedOn(0);
    // The first two numbers and their × fill all 20 characters. The second × is still taken, the
    // nines after it are ignored, and done drops the trailing operator. What is left is
    // 9999999999×999999999, about 10^19, which is still past the qint64 limit of about 9.2×10^18.
    run.press({"9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "×", "9", "9", "9", "9", "9", "9", "9", "9", "9", "×", "9", "9",
               "9", "9", "9", "9", "9", "9", "done"});
    EXPECT_EQ(run.formAmount, std::numeric_limits<qint64>::max());
}

TEST(EntryUnitPriceKeypad, KeysKeepTenDigitsAndReplaceTheSeed) {
    struct Case {
        const char* name;
        // The price the keypad opens with. Without one it starts empty.
        std::optional<qint64> seed;
        std::initializer_list<const char*> keys;
        qint64 want;
    };
    // A digit replaces the seed, but backspace turns it into an ordinary number: 2500 becomes 250,
    // and 1 then makes 2501. 000 on eight digits would make eleven and is ignored as a whole.
    const Case cases[] = {
        {"a seed is replaced by the first key", 2500, {"7"}, 7},
        {"backspace keeps the rest of a seed", 2500, {"backspace", "1"}, 2501},
        {"ten digits at most", std::nullopt, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1"}, 1234567890},
        {"000 past ten digits is ignored", std::nullopt, {"1", "2", "3", "4", "5", "6", "7", "8", "000"}, 12345678},
        {"the point does nothing", std::nullopt, {"1", "·", "5"}, 15},
    };
    for (const Case& c : cases) {
        EntryUnitPriceKeypad keypad = EntryUnitPriceKeypad::openedOn(c.seed);
        for (const char* key : c.keys) keypad = pressUnitPriceKey(keypad, QString::fromUtf8(key)).keypad;
        EXPECT_EQ(keypad.value, c.want) << c.name;
    }
    // Done on a price of 0 closes the keypad but commits nothing, so no item gets a zero price.
    const EntryUnitPriceKeyOutcome zero = pressUnitPriceKey(EntryUnitPriceKeypad{}, QStringLiteral("done"));
    EXPECT_TRUE(zero.close);
    EXPECT_FALSE(zero.commitItem);
    const EntryUnitPriceKeyOutcome priced = pressUnitPriceKey(EntryUnitPriceKeypad{1200, false}, QStringLiteral("done"));
    EXPECT_TRUE(priced.commitItem);
    EXPECT_EQ(priced.committedPrice, 1200);
    // The price leaves through committedPrice and the keypad goes back to 0, so the next item
    // doesn't start with 1200.
    EXPECT_EQ(priced.keypad.value, 0);
}

TEST(EntryKeypadKeys, PhysicalKeysMapOntoTheKeypad) {
    struct Case {
        int key;
        const char* text;
        // When false, operator keys map to nothing: + gives "+" with it and no key without it.
        bool operators;
        std::optional<QString> want;
    };
    // Return and the number pad's Enter both mean done. The typed * and / become × and ÷, the
    // signs the calculator reads. A key with no place on the keypad gives no value, which differs
    // from an empty key name.
    const Case cases[] = {
        {Qt::Key_5, "5", true, QStringLiteral("5")},
        {Qt::Key_Backspace, "", true, QStringLiteral("backspace")},
        {Qt::Key_Return, "\r", true, QStringLiteral("done")},
        {Qt::Key_Enter, "\r", true, QStringLiteral("done")},
        {Qt::Key_Escape, "", true, QStringLiteral("close")},
        {Qt::Key_Plus, "+", true, QStringLiteral("+")},
        {Qt::Key_Minus, "-", true, QStringLiteral("-")},
        {Qt::Key_Asterisk, "*", true, QStringLiteral("×")},
        {Qt::Key_Slash, "/", true, QStringLiteral("÷")},
        {Qt::Key_Plus, "+", false, std::nullopt},
        {Qt::Key_A, "a", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keypadKeyForKeyPress(c.key, QString::fromUtf8(c.text), c.operators), c.want) << c.key;
}

}  // namespace
}  // namespace quillet
