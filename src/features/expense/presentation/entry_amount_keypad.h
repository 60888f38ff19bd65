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
    std::optional<int> activeStep;  // -1 closes the panel; 2 moves on to the store field
    bool focusStoreField = false;   // 100 ms later
};

// Keys: "0".."9", "00", "000", "+", "-", "×", "÷", "=", "close",
// "backspace", "done". An amount typed digit by digit keeps at most 10
// digits; an expression at most 20 characters (18 before "00", 17 before
// "000"). Keys that do not apply change nothing.
EntryAmountKeyOutcome pressAmountKey(const EntryAmountKeypad& keypad, const QString& key, qint64 formAmount,
                                     bool queueEditMode);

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
