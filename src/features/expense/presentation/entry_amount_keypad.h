#pragma once

#include <QString>

#include <optional>

namespace quillet {

// What the amount keypad of the entry screen is working on. The screen
// keeps one and replaces it with each key's outcome.
struct EntryAmountKeypad {
    QString expression;               // digits and + - × ÷ while calculating
    bool isExpressionMode = false;    // the amount row shows the expression
    bool replaceOnNextDigit = false;  // the next digit starts a new amount
    qint64 keypadAmount = 0;          // the amount as last typed; below 1 means nothing typed

    // The keypad as the amount step opens on the form's amount.
    static EntryAmountKeypad openedOn(qint64 formAmount);

    // The amount the operators and the backspace work on: the typed amount
    // when there is one, else the form's.
    qint64 currentAmount(qint64 formAmount) const { return keypadAmount >= 1 ? keypadAmount : formAmount; }

    bool operator==(const EntryAmountKeypad&) const = default;
};

// One key of the amount keypad and what follows from it.
struct EntryAmountKeyOutcome {
    EntryAmountKeypad keypad;
    std::optional<qint64> amount;   // sent to the form as UpdateAmount
    std::optional<int> activeStep;  // -1 closes the panel; 2 moves on to the next text field
    bool focusStoreField = false;   // that field takes the focus 100 ms later
};

// Where the expense and income forms take the keys differently.
struct EntryAmountKeyRules {
    // "00" and "000" join an expression shorter than this minus their length...
    int groupedExpressionLimit = 20;
    // ...and a typed amount of at most this minus their length digits.
    int groupedDigitLimit = 9;
    // "done" closes the panel instead of moving on to the next text field.
    bool doneClosesPanel = false;

    // The expense form: "00" / "000" below 18 / 17 characters and up to 7 / 6 digits.
    static EntryAmountKeyRules expense(bool queueEditMode) { return {20, 9, queueEditMode}; }
    // The income form: "00" / "000" below 20 / 19 characters and up to 8 / 7 digits.
    static EntryAmountKeyRules income() { return {22, 10, false}; }
};

// Keys: "0".."9", "00", "000", "+", "-", "×", "÷", "=", "close",
// "backspace", "done". An amount typed digit by digit keeps at most 10
// digits (held in 64 bits); an expression at most 20 characters, less for
// the grouped zeros (see the rules). Keys that do not apply change nothing.
EntryAmountKeyOutcome pressAmountKey(const EntryAmountKeypad& keypad, const QString& key, qint64 formAmount,
                                     const EntryAmountKeyRules& rules);
inline EntryAmountKeyOutcome pressAmountKey(const EntryAmountKeypad& keypad, const QString& key, qint64 formAmount,
                                            bool queueEditMode) {
    return pressAmountKey(keypad, key, formAmount, EntryAmountKeyRules::expense(queueEditMode));
}

// What the unit-price keypad of the purchase items is working on.
struct EntryUnitPriceKeypad {
    qint64 value = 0;
    bool replaceOnNextDigit = false;  // the seeded price goes at the next key

    static EntryUnitPriceKeypad openedOn(std::optional<qint64> seed);
    bool operator==(const EntryUnitPriceKeypad&) const = default;
};

struct EntryUnitPriceKeyOutcome {
    EntryUnitPriceKeypad keypad;
    bool revealPriceDisplay = false;  // every key but "close" and "done"
    bool commitItem = false;          // "done" with a price: the editor completes the item
    std::optional<qint64> committedPrice;
    bool close = false;               // the panel closes (step -1, price 0)
};

// Keys: "0".."9", "00", "000", "·", "close", "backspace", "done". A price
// keeps at most 10 digits; "·" does nothing.
EntryUnitPriceKeyOutcome pressUnitPriceKey(const EntryUnitPriceKeypad& keypad, const QString& key);

// The keypad key a physical key stands for: digits, Backspace, Enter (and
// the keypad's Enter) as "done", Escape as "close", + - * / as the
// operators (only where `withOperators`); none for any other key.
std::optional<QString> keypadKeyForKeyPress(int qtKey, const QString& text, bool withOperators);

}  // namespace quillet
