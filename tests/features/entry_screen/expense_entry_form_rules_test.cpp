/*
 * Checks the rules that turn the entry form's values into what the user reads or picks: category
 * names, hints, date chips, picker bounds, amounts and instalments. The functions take the form
 * state, the ledger target and, where needed, the day or currency formatter as arguments, so no
 * widget or database is involved. Language and time zone are the only surroundings that matter,
 * and tests that depend on them set them for their own scope.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "features/expense/presentation/entry/expense_entry_form_rules.h"
#include "support/scoped_language.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using namespace entry_form;

// The time has seconds and milliseconds on purpose: tests can then see that the draft cuts them
// off and that changing the payment day keeps them.
ExpenseEntryReady formWith(QString categoryId, QList<Category> categories) {
    ExpenseEntryReady form;
    form.categoryId = std::move(categoryId);
    form.categories = std::move(categories);
    form.date = QDateTime(QDate(2026, 2, 10), QTime(14, 30, 15, 500));
    return form;
}

Category category(const QString& id, const QString& name) {
    Category made;
    made.id = id;
    made.name = name;
    return made;
}

// Each row gives a name and a hint, because the two fall back differently when the category is
// missing or unknown.
TEST(EntryFormRules, CategoryNamesAndStoreHintsFallBackAsTheLedgerSays) {
    test::ScopedLanguage english(AppLanguage::English);
    const QList<Category> categories{category("food", "식비"), category("misc", "Other")};
    struct Case {
        const char* name;
        QString categoryId;
        LedgerTarget target;
        std::optional<ParsedExpenseData> parsed;
        QString wantName;
        QString wantHint;
    };
    // Belongs to category c-1 only. Its name is used when the form has that same id, so the last
    // row, with c-2, gets nothing from it.
    ParsedExpenseData sharedDraft;
    sharedDraft.ledgerKind = QStringLiteral("shared");
    sharedDraft.categoryId = QStringLiteral("c-1");
    sharedDraft.category = QStringLiteral("모임");
    // In the row with the id "gone" the name becomes "Other", yet the hint shows 식비, the first
    // category of the list. In a shared ledger the main list is not used: the target's own
    // category name comes first, then the draft's, and at the end the general hint.
    const Case cases[] = {
        {"no category", "", {}, std::nullopt, "Other", "Enter (optional)"},
        {"main ledger, chosen", "food", {}, std::nullopt, "식비", "식비"},
        {"main ledger, unknown id", "gone", {}, std::nullopt, "Other", "식비"},
        {"shared, its own category", "c-1", {true, "g", QStringLiteral("회식")}, std::nullopt, "회식", "회식"},
        {"shared, the draft's name", "c-1", {true, "g", std::nullopt}, sharedDraft, "모임", "모임"},
        {"shared, nothing known", "c-2", {true, "g", std::nullopt}, sharedDraft, "Other", "Enter (optional)"},
    };
    for (const Case& c : cases) {
        const ExpenseEntryReady form = formWith(c.categoryId, categories);
        EXPECT_EQ(categoryName(form, c.target, c.parsed), c.wantName) << c.name;
        EXPECT_EQ(storePlaceholder(form, c.target, c.parsed), c.wantHint) << c.name;
    }
    // Created while the English one is still in place, so the later language applies. The fallback
    // name follows the language and is not taken from the category list.
    test::ScopedLanguage korean(AppLanguage::Korean);
    EXPECT_EQ(categoryName(formWith("", categories), {}, std::nullopt), QStringLiteral("기타"));
}

TEST(EntryFormRules, TheDraftOfTheFormCarriesItsValuesInTheMobileForms) {
    ExpenseEntryReady form = formWith("food", {category("food", "식비")});
    form.store = QStringLiteral("Cafe");
    form.amount = 4500;
    // Set so that the check below means something: the draft leaves the payment method out even
    // though the form has one.
    form.paymentMethodId = QStringLiteral("pm-1");
    const ParsedExpenseData draft = asParsedDraft(form, {}, std::nullopt);
    EXPECT_EQ(draft.store, QStringLiteral("Cafe"));
    EXPECT_EQ(draft.amount, 4500.0);
    EXPECT_EQ(draft.category, QStringLiteral("식비"));
    // The form's single date is split into two texts, and 14:30:15.500 becomes "14:30" with the
    // seconds dropped.
    EXPECT_EQ(draft.date, QStringLiteral("2026-02-10"));
    EXPECT_EQ(draft.time, QStringLiteral("14:30"));
    EXPECT_FALSE(draft.purchaseItems.has_value());
    EXPECT_FALSE(draft.memo.has_value());
    EXPECT_FALSE(draft.paymentMethodId.has_value());
    // An empty ledger target stands for the user's own ledger.
    EXPECT_EQ(draft.ledgerKind, QStringLiteral("personal"));
    EXPECT_EQ(draft.categoryId, QStringLiteral("food"));
}

TEST(EntryFormRules, YesterdayIsTheCalendarDayBeforeTodayAcrossADaylightSavingChange) {
    test::ScopedLanguage english(AppLanguage::English);
    test::ScopedTimeZone newYork("America/New_York");
    // Clocks sprang forward on 8 March 2026: that day had 23 hours, so
    // midnight of the 9th less 24 hours falls on the 7th.
    const QDate today(2026, 3, 9);
    EXPECT_EQ(dateChipText(QDateTime(QDate(2026, 3, 9), QTime(8, 0)), today), QStringLiteral("Today"));
    // This time and the next case lie only an hour apart, on either side of midnight. Going back
    // 24 hours from midnight of the 9th would reach 23:00 on the 7th and call the wrong day
    // yesterday, so the rule has to count calendar days.
    EXPECT_EQ(dateChipText(QDateTime(QDate(2026, 3, 8), QTime(0, 30)), today), QStringLiteral("Yesterday"));
    EXPECT_EQ(dateChipText(QDateTime(QDate(2026, 3, 7), QTime(23, 30)), today), QStringLiteral("2026-03-07"));
    EXPECT_EQ(timeChipText(QDateTime(QDate(2026, 3, 9), QTime(9, 5))), QStringLiteral("09:05"));
}

TEST(EntryFormRules, TheDatePickerStaysWithinItsBoundsAndPaymentDaysClamp) {
    const QDate today(2026, 3, 20);
    struct Case {
        QDate formDay;
        QDate wantInitial;
    };
    // The last allowed day is the end of the month after today's: 20 March gives 30 April. A form
    // date outside the range moves to the nearer end, so 1999 opens on 1 January 2000 and
    // September on 30 April, while a date inside is kept.
    for (const Case& c : {Case{{2026, 3, 1}, {2026, 3, 1}}, Case{{1999, 5, 1}, {2000, 1, 1}}, Case{{2026, 9, 1}, {2026, 4, 30}}}) {
        const DatePickerBounds bounds = datePickerBounds(QDateTime(c.formDay, QTime(9, 0)), today);
        EXPECT_EQ(bounds.first, QDate(2000, 1, 1));
        EXPECT_EQ(bounds.last, QDate(2026, 4, 30));
        EXPECT_EQ(bounds.initial, c.wantInitial) << c.formDay.toString(Qt::ISODate).toStdString();
    }
    // In December the next month falls in the following year, so the bound must roll over to 31
    // January 2027.
    EXPECT_EQ(datePickerBounds(QDateTime(today, QTime()), QDate(2026, 12, 5)).last, QDate(2027, 1, 31));

    const QDateTime february(QDate(2026, 2, 10), QTime(14, 30, 15, 500));
    // Day 31 becomes the last day of a shorter month, 28 in February 2026 and 29 in the leap year
    // 2028, and a day that exists, such as 15, is used as it is. The time of day survives down to
    // the millisecond.
    EXPECT_EQ(withPaymentDay(february, 31), QDateTime(QDate(2026, 2, 28), QTime(14, 30, 15, 500)));
    EXPECT_EQ(withPaymentDay(QDateTime(QDate(2028, 2, 1), QTime(8, 0)), 31).date(), QDate(2028, 2, 29));
    EXPECT_EQ(withPaymentDay(february, 15).date(), QDate(2026, 2, 15));
    test::ScopedLanguage english(AppLanguage::English);
    EXPECT_EQ(fixedExpenseSubtitle(1), QStringLiteral("Registered on the 1th of every month"));
    EXPECT_EQ(paymentDayText(15), QStringLiteral("Monthly on day 15"));
}

TEST(EntryFormRules, TheAmountRowShowsTheAmountOrTheExpression) {
    const CurrencyFormatter won(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    EXPECT_EQ(amountRowText(0, {}, false, won), QStringLiteral("0 원"));
    EXPECT_EQ(amountRowText(12000, {}, false, won), QStringLiteral("12,000 원"));
    // With the flag set the row shows the expression, spaced out for reading, and the amount of
    // 12000 plays no part.
    EXPECT_EQ(amountRowText(12000, QStringLiteral("120×3+50"), true, won), QStringLiteral("(120) × 3 + 50 원"));
    const CurrencyFormatter dollars(CurrencyConfig::fromCode(QStringLiteral("USD")));
    // The currency decides where its sign goes: after the number for won, before it for dollars.
    EXPECT_EQ(amountRowText(12000, {}, false, dollars), QStringLiteral("$12,000"));
}

TEST(EntryFormRules, TheInstalmentChipAndDetailLine) {
    test::ScopedLanguage english(AppLanguage::English);
    const CurrencyFormatter won(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    ExpenseEntryReady form = formWith("food", {});

    EXPECT_EQ(installmentChip(form, false, false, std::nullopt).text, QStringLiteral("Lump sum ▸"));
    form.installmentMonths = 3;
    const InstallmentChip months = installmentChip(form, false, false, std::nullopt);
    EXPECT_EQ(months.text, QStringLiteral("3 months ▸"));
    EXPECT_TRUE(months.highlighted);

    form.amount = 100000;
    // For a new expense the amount is the whole price. 100000 / 3 is shown as 33333 a month, but
    // the total stays 100000 rather than 3 × 33333 = 99999.
    const InstallmentDetail creating = installmentDetail(form, false, false, std::nullopt, won);
    EXPECT_EQ(creating.monthly, 33333);
    EXPECT_EQ(creating.total, 100000);
    EXPECT_FALSE(creating.offersPayoff);

    // For a stored instalment the amount is one month's payment, so the total is worked out the
    // other way: 33334 × 3 = 100002. Payment 2 of 3 still has one to follow, so paying off is
    // offered.
    form.amount = 33334;
    form.installmentMonths = 3;
    const InstallmentDetail stored = installmentDetail(form, true, false, 2, won);
    EXPECT_EQ(stored.monthly, 33334);
    EXPECT_EQ(stored.total, 100002);
    EXPECT_TRUE(stored.offersPayoff);
    EXPECT_EQ(stored.text, QStringLiteral("Monthly 33,334원 · Total 100,002원"));
    // No "Pay off" on the last payment, nor in a shared edit.
    EXPECT_FALSE(installmentDetail(form, true, false, 3, won).offersPayoff);
    EXPECT_FALSE(installmentDetail(form, true, true, 2, won).offersPayoff);

    form.installmentMonths = 6;
    const InstallmentChip payment = installmentChip(form, true, true, 2);
    EXPECT_EQ(payment.kind, InstallmentChip::Kind::seriesPayment);
    EXPECT_EQ(payment.text, QStringLiteral("Payment 2/6"));
    form.isEarlyPayoff = true;
    // Only the early payoff flag has changed since the call above, so it takes precedence over the
    // payment count.
    EXPECT_EQ(installmentChip(form, true, true, 2).kind, InstallmentChip::Kind::paidOff);
}

}  // namespace
}  // namespace quillet
