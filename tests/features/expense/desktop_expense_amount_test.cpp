/*
 * Checks how typed amounts are read, and that an amount nobody touches keeps its decimals. A table
 * runs the text reader alone, with and without cents. The fixture tests then go through the real
 * panel: one types a refused amount, the other edits a queue item and moves a stored expense to a
 * shared ledger, looking at the amount each road hands on.
 */
#include "desktop_entry_panel_test_env.h"

#include "features/expense/presentation/desktop_expense_entry_rules.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "support/scoped_language.h"
#include "support/typed_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace expense_entry;

TEST(DesktopEntryAmountTextTest, EachTextIsReadByTheCurrencyOrRefusedNeverMisread) {
    struct Case {
        const char* text;
        bool withCents;
        double amount;
        bool refused;
    };
    // A refused text gives 0 and a refusal, while an empty text or a lone 원 gives 0 without one. A
    // comma counts only as a thousands mark, so 1,200 is 1200 but 12,99 is refused. With cents,
    // 12.5 passes and 12.999 has a decimal too many. Full-width digits and points read like plain
    // ones.
    const Case cases[] = {
        {"12.99", true, 12.99, false},     {"12.99", false, 0, true},  // never 1,299원
        {"12,99", true, 0, true},          {"12,99", false, 0, true},  // a decimal comma is no thousand group
        {"-5", true, 0, true},             {"-5", false, 0, true},
        {"1,200원", false, 1200, false},   {"$1,200.50", true, 1200.5, false},
        {"１２", false, 12, false},        {"１２", true, 12, false},
        {"１２．５", true, 12.5, false},   {"12.999", true, 0, true},
        {"12.", true, 12, false},          {"", false, 0, false},
        {"원", false, 0, false},           {"99999999999999999999", false, 0, true},
    };
    for (const Case& c : cases) {
        const DesktopTypedAmount typed = desktopEntryAmountFromText(QString::fromUtf8(c.text), c.withCents);
        EXPECT_EQ(typed.amount, c.amount) << c.text << " cents " << c.withCents;
        EXPECT_EQ(typed.refusal.has_value(), c.refused) << c.text << " cents " << c.withCents;
    }
    ScopedLanguage english(AppLanguage::English);
    EXPECT_EQ(desktopEntryAmountFromText(QStringLiteral("-5"), true).refusal, QStringLiteral("An amount can't be negative"));
    ScopedLanguage japanese(AppLanguage::Japanese);
    EXPECT_EQ(desktopEntryAmountFromText(QStringLiteral("12.99"), false).refusal, QStringLiteral("小数点なしで入力してください"));
}

class DesktopExpenseAmountTest : public DesktopEntryPanelTest {
protected:
    void useCurrency(const char* code) {
        ASSERT_TRUE(saveCurrencySelection(*container->read(sharedPreferencesProvider), QString::fromLatin1(code)).isSuccess());
        container->invalidate(currencyConfigProvider);
    }
    double storedAmount(const QString& store) {
        return database->queryValue(QStringLiteral("SELECT amount FROM expenses WHERE store = ? AND deleted_at IS NULL"), {store})
            .toDouble();
    }
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // it is emitted by hand to make the panel react.
    void chooseCategory(DesktopExpenseEntryScreen* screen, int index = 0) {
        screen->formPanel()->categoryDropdown()->setCurrentIndex(index);
        Q_EMIT screen->formPanel()->categoryDropdown()->activated(index);
        settle();
    }
};

TEST_F(DesktopExpenseAmountTest, AMinusOrAPointInWonIsRefusedWithAHint) {
    ScopedLanguage korean(AppLanguage::Korean);
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen);
    QLineEdit* field = screen->formPanel()->amountField();
    typeText(field, QStringLiteral("-5"));
    EXPECT_TRUE(screen->formPanel()->amountHint()->isVisible());
    EXPECT_EQ(screen->formPanel()->amountHint()->text(), QStringLiteral("금액은 음수로 입력할 수 없어요"));
    // The refused text stays in the field, but the form holds 0 for it.
    EXPECT_EQ(form(*screen).amountToStore(), 0.0);
    EXPECT_EQ(field->text(), QStringLiteral("-5"));  // what was typed stays
    // Refused text still counts as input, although the amount is 0 as in an untouched form.
    EXPECT_TRUE(screen->hasUnsavedInput());
}

// The parsed or stored amount stays, cents too, on every road that does not
// touch the amount field.
TEST_F(DesktopExpenseAmountTest, UntouchedAmountsKeepTheirCentsOnEveryRoad) {
    ScopedLanguage korean(AppLanguage::Korean);
    DesktopExpenseEntryScreen* screen = nullptr;
    // A queue item opened only to change its category.
    ParsedExpenseData parsed;
    parsed.store = QStringLiteral("Queued");
    parsed.amount = 12.99;
    parsed.category = QStringLiteral("식비");
    screen = open(QStringLiteral("/expense/add"), {{QStringLiteral("queueEditMode"), true},
                                                   {QStringLiteral("batchItemId"), QStringLiteral("b1")},
                                                   {QStringLiteral("parsedData"), QVariant::fromValue(parsed)}});
    ASSERT_TRUE(screen);
    // Waiting in open covers only the ready state and the categories, so the arrival of the parsed
    // values is awaited separately.
    ASSERT_TRUE(processEventsUntil([&] { return form(*screen).store == QStringLiteral("Queued"); }));
    chooseCategory(screen, 1);
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    ASSERT_TRUE(closed());
    // Saving in queue mode pops a map with the edited data, and the category in it is a name, not
    // an id.
    const ParsedExpenseData back = result->value().toMap().value(QStringLiteral("updatedData")).value<ParsedExpenseData>();
    EXPECT_EQ(back.category, QStringLiteral("기타"));
    // The fixture's currency is won, which takes no cents, so 12.99 survives only if the amount is
    // not read back from the field's text.
    EXPECT_EQ(back.amount, 12.99);

    // A stored expense moved to a shared ledger.
    mover->answer = Success<ExpenseLedgerMoveOutcome>{ExpenseLedgerMoveOutcome{}};
    const qint64 id = storedExpense(QStringLiteral("Cafe"), 4500.5, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    screen = open(QStringLiteral("/expense/%1").arg(id));
    ASSERT_TRUE(screen);
    LedgerDropdownChip* chip = nullptr;
    // The chip may not exist yet when open returns, so it is polled for.
    ASSERT_TRUE(processEventsUntil([&] {
        chip = screen->findChild<LedgerDropdownChip*>(QStringLiteral("desktop_expense_ledger_chip"));
        return chip != nullptr;
    }));
    chip->choose(LedgerRef::shared(QStringLiteral("g-home")));
    // Choosing a ledger only marks the move as pending; the request goes out after the save and
    // its confirmation.
    ASSERT_TRUE(processEventsUntil([&] { return screen->isLedgerMovePending(); }));
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    press(dialog(QStringLiteral("ledgerMoveConfirmDialog")), QStringLiteral("desktop_expense_ledger_move_confirm_button"));
    ASSERT_TRUE(processEventsUntil([&] { return !mover->requests.isEmpty(); }));
    EXPECT_EQ(mover->requests.first().fields.amount, 4500.5);
}

}  // namespace
}  // namespace quillet::test
