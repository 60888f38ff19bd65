/*
 * Drives the payment method screens as a user would and checks what they show and what reaches the
 * database. Rows are inserted with SQL or created by an intent to the view model, widgets are
 * found by object name, and input is sent as mouse, key or tooltip events. Loading and saving
 * finish later in the event loop, so tests poll for the expected state instead of checking at
 * once. The fixture fixes the date at 10 April 2025 and the currency at KRW, while each test sets
 * its own language, since the expected texts depend on all three.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "core/rounding.h"
#include "data/expense_database.h"
#include "features/payment_method/presentation/desktop/payment_method_card_delegate.h"
#include "features/payment_method/presentation/desktop/payment_method_card_list.h"
#include "features/payment_method/presentation/desktop/payment_method_edit_sheet.h"
#include "features/payment_method/presentation/desktop/payment_method_management_screen.h"
#include "features/payment_method/presentation/desktop/payment_method_option_list.h"
#include "features/payment_method/presentation/desktop/payment_method_picker.h"
#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"
#include "features/payment_method/presentation/payment_method_card_texts.h"
#include "features/payment_method/presentation/payment_method_edit_form.h"
#include "features/payment_method/presentation/payment_method_options.h"
#include "features/payment_method/presentation/payment_method_view_model.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/database_test_env.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

// The list takes card parts as plain integers, so the enum value is converted once here.
constexpr int kHandle = int(PaymentMethodCardDelegate::Part::handle);

// The provider container is declared last and therefore destroyed first, while the clock and the
// database environment still exist. Screens made inside a test go away before any of these.
class PaymentMethodScreensTest : public ::testing::Test {
protected:
    // The database is opened and awaited here, so that db() can later dereference the result of
    // openDatabase() without waiting.
    PaymentMethodScreensTest() {
        Clock::install(&clock);
        test::awaitTask(ExpenseDatabase::instance().database());
        AppTheme::apply(*qApp, false);
    }
    // The theme belongs to the application object, which outlives the fixture, so the starting
    // theme is applied again for the next test. The clock is uninstalled before the member it
    // points to is destroyed.
    ~PaymentMethodScreensTest() override {
        AppTheme::apply(*qApp, false);
        Clock::install(nullptr);
    }

    Database& db() { return *ExpenseDatabase::instance().openDatabase(); }
    // The id doubles as the name, so displayed rows can be compared with ids. Every row gets the
    // same created_at, which leaves sort_order alone to decide the order.
    void insertMethod(const QString& id, int sortOrder, std::optional<qint64> target = std::nullopt, int startDay = 1,
                      const QString& type = QStringLiteral("card"), bool deleted = false) {
        db().insert(QStringLiteral("payment_methods"),
                    Row{{"id", id}, {"name", id}, {"type", type}, {"alert_amount", nullable(target)},
                        {"alert_start_day", startDay}, {"sort_order", sortOrder},
                        {"created_at", "2025-01-01T00:00:00.000"},
                        {"deleted_at", deleted ? QVariant(QStringLiteral("2025-02-01T00:00:00.000")) : QVariant()}});
    }
    void addExpense(const QString& methodId, double amount, const QDateTime& when) {
        db().insert(QStringLiteral("expenses"), Row{{"store", "s"}, {"amount", amount}, {"categoryId", "food"},
                                                    {"date", when.toMSecsSinceEpoch()}, {"payment_method_id", methodId}});
    }
    // Reads the order from the table and not from the screen, so a test passes only once the
    // reorder has been saved.
    QStringList storedOrder() {
        QStringList ids;
        for (const Row& row : db().query(QStringLiteral(
                 "SELECT id FROM payment_methods WHERE deleted_at IS NULL ORDER BY sort_order, created_at")))
            ids << row.value(QStringLiteral("id")).toString();
        return ids;
    }
    // Gives null while the state is anything but loaded. The pointer leads into the view model's
    // own state, so fetch it again after events have run instead of keeping it.
    const PaymentMethodLoaded* loaded(PaymentMethodManagementScreen& screen) {
        return std::get_if<PaymentMethodLoaded>(
            &container.read(paymentMethodViewModelProvider(screen.scopeKey()))->state());
    }
    // Checks for the loaded state before the count, so waiting for 0 items means an empty list
    // that has loaded, not one that is still loading. Returns false if the wait ends without a
    // match.
    bool waitForItems(PaymentMethodManagementScreen& screen, int count) {
        return processEventsUntil([&] { return loaded(screen) && loaded(screen)->items.size() == count; });
    }

    test::DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 4, 10), QTime(9, 0))};
    ProviderContainer container{{currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode("KRW"))}};
};

TEST_F(PaymentMethodScreensTest, TheEmptyViewHidesTheAddButtonUntilTheFirstMethod) {
    test::ScopedLanguage english(AppLanguage::English);
    PaymentMethodManagementScreen screen(container);
    screen.resize(900, 700);
    screen.show();
    ASSERT_TRUE(waitForItems(screen, 0));
    // The view model has its state by now; this pass lets pending widget updates happen before
    // visibility is checked.
    QApplication::processEvents();
    EXPECT_FALSE(screen.addButton()->isVisible());
    const auto* empty = screen.findChild<QWidget*>(QStringLiteral("payment_method_empty_view"));
    ASSERT_TRUE(empty && empty->isVisible());
    EXPECT_TRUE(screen.findChild<QPushButton*>(QStringLiteral("payment_method_empty_add"))->isVisible());

    // The intent goes straight to the view model the screen listens to, so no dialog has to be
    // opened and filled in.
    container.read(paymentMethodViewModelProvider(screen.scopeKey()))
        ->onIntent(CreatePaymentMethod{QStringLiteral("Visa"), PaymentMethodType::card, {}, std::nullopt, 1});
    ASSERT_TRUE(waitForItems(screen, 1));
    QApplication::processEvents();
    EXPECT_TRUE(screen.addButton()->isVisible());
    EXPECT_FALSE(empty->isVisible());
    // One method: no hint and no handle.
    EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("payment_method_reorder_hint"))->isVisible());
    // With a single card there is nothing to reorder, so the handles stay hidden along with the
    // hint.
    EXPECT_FALSE(screen.list()->cardDelegate()->handlesShown());
}

TEST_F(PaymentMethodScreensTest, ThreeMethodsShowHandlesAndDraggingTheFirstToTheEndSendsItsIdLast) {
    test::ScopedLanguage english(AppLanguage::English);
    insertMethod("first", 0);
    insertMethod("second", 1);
    insertMethod("third", 2);
    PaymentMethodManagementScreen screen(container);
    screen.resize(900, 760);
    screen.show();
    ASSERT_TRUE(waitForItems(screen, 3));
    QApplication::processEvents();
    auto* hint = screen.findChild<QLabel*>(QStringLiteral("payment_method_reorder_hint_text"));
    ASSERT_TRUE(hint && hint->isVisible());
    EXPECT_EQ(hint->text(), "Drag the handle to reorder");
    PaymentMethodCardList* list = screen.list();
    EXPECT_TRUE(list->cardDelegate()->handlesShown());

    // The handle's tooltip is the hint.
    const QPoint handle = list->partCentre(0, kHandle);
    // The event is sent by hand to the viewport, so the tooltip appears without waiting for a
    // hover delay. Its position must be in viewport coordinates, as partCentre supplies them.
    QHelpEvent help(QEvent::ToolTip, handle, list->viewport()->mapToGlobal(handle));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "Drag the handle to reorder");
    QToolTip::hideText();

    // Pressed on its handle, the first card goes below the last one at once.
    const QRect last = list->visualRect(list->model()->index(2, 0));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, handle);
    QTest::mouseMove(list->viewport(), QPoint(handle.x(), last.bottom() - 4));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(handle.x(), last.bottom() - 4));
    ASSERT_TRUE(processEventsUntil([&] { return storedOrder() == QStringList{"second", "third", "first"}; }))
        << storedOrder().join(',').toStdString();

    // The reorder handler counts the new place without the moved card.
    screen.reorderItem(2, 0);
    // Index 2 holds "first" after the drag. Moving it to 0 restores the starting order: first,
    // second, third.
    ASSERT_TRUE(processEventsUntil([&] { return storedOrder() == QStringList{"first", "second", "third"}; }));
}

TEST_F(PaymentMethodScreensTest, ACardWithATargetShowsTheCycleTotalInKorean) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    // With start day 25 and today 10 April, the current cycle runs from 25 March to 24 April. The
    // 45000 spent on the first day counts, and the 9000 from the day before does not.
    insertMethod("target", 0, 50000, 25);
    insertMethod("plain", 1);
    addExpense("target", 45000, QDateTime(QDate(2025, 3, 25), QTime(10, 0)));
    addExpense("target", 9000, QDateTime(QDate(2025, 3, 24), QTime(10, 0)));  // the cycle before
    PaymentMethodManagementScreen screen(container);
    ASSERT_TRUE(waitForItems(screen, 2));
    const std::shared_ptr<const CurrencyFormatter> formatter = container.read(currencyFormatterProvider);

    const PaymentMethodCardTexts card = paymentMethodCardTexts(loaded(screen)->items[0], *formatter);
    EXPECT_EQ(card.totalLabel, "이번 주기");
    EXPECT_EQ(card.amount, "45,000원 / 50,000원");
    ASSERT_TRUE(card.progress);
    // 45000 of 50000 is 0.9, which is below the target, so targetReached stays false.
    EXPECT_DOUBLE_EQ(*card.progress, 0.9);
    EXPECT_FALSE(card.targetReached);
    EXPECT_EQ(card.footer, "3.25 ~ 4.24");

    const PaymentMethodCardTexts plain = paymentMethodCardTexts(loaded(screen)->items[1], *formatter);
    // Without a target there is no cycle: the label speaks of the overall total, progress is
    // unset, and the footer suggests switching the alert on.
    EXPECT_EQ(plain.totalLabel, "전체 합계");
    EXPECT_FALSE(plain.progress);
    EXPECT_EQ(plain.footer, "목표 알림을 켜면 주기별 합계로 바뀌어요");

    // At the target the amount turns green.
    PaymentMethodItem reached = loaded(screen)->items[0];
    reached.spent = 50000;
    EXPECT_TRUE(paymentMethodCardTexts(reached, *formatter).targetReached);
    // The language is looked up when the texts are built, so the same item now gives an English
    // footer with a different dash. This scope ends before the Korean one, so the two unwind in
    // the right order.
    test::ScopedLanguage english(AppLanguage::English);
    EXPECT_EQ(paymentMethodCardTexts(reached, *formatter).footer, "3.25 – 4.24");
    // The day is padded to two digits and the month is not: 5 March gives 3.05.
    EXPECT_EQ(paymentMethodCycleDate(QDate(2025, 3, 5)), "3.05");
    EXPECT_EQ(paymentMethodCycleDate(QDate(2025, 12, 31)), "12.31");
}

TEST_F(PaymentMethodScreensTest, TheSheetChecksTheNameBeforeTheTarget) {
    test::ScopedLanguage english(AppLanguage::English);
    struct Case {
        PaymentMethodEditInput input;
        std::optional<QString> nameError;
        std::optional<QString> alertError;
        std::optional<PaymentMethodEditResult> result;
    };
    // The first case has a blank name and no amount, yet only the name error is expected. The
    // twenty-digit amount does not fit a 64-bit integer and is treated like a missing one. With
    // the switch off, "30000" is ignored and the start day 31 is still kept. A grouping comma is
    // accepted, so "30,000" gives 30000.
    const Case cases[] = {
        {{"   ", PaymentMethodType::card, "", true, "", 1}, "Please enter a name", std::nullopt, std::nullopt},
        {{"Visa", PaymentMethodType::card, "", true, "", 1}, std::nullopt, "Enter a target amount", std::nullopt},
        {{"Visa", PaymentMethodType::card, "", true, "0", 1}, std::nullopt, "Enter a target amount", std::nullopt},
        {{"Visa", PaymentMethodType::card, "", true, "99999999999999999999", 1}, std::nullopt, "Enter a target amount",
         std::nullopt},
        {{" Visa ", PaymentMethodType::cash, " a , ,b,,  c ", false, "30000", 31}, std::nullopt, std::nullopt,
         PaymentMethodEditResult{"Visa", PaymentMethodType::cash, {"a", "b", "c"}, std::nullopt, 31}},
        {{"Visa", PaymentMethodType::card, "", true, "30,000", 5}, std::nullopt, std::nullopt,
         PaymentMethodEditResult{"Visa", PaymentMethodType::card, {}, 30000, 5}},
    };
    for (const Case& c : cases) {
        const PaymentMethodEditCheck check = checkPaymentMethodEdit(c.input);
        EXPECT_EQ(check.nameError, c.nameError) << c.input.name.toStdString();
        EXPECT_EQ(check.alertError, c.alertError) << c.input.alert.toStdString();
        EXPECT_EQ(check.result, c.result) << c.input.name.toStdString();
    }

    // The sheet: both wrong shows only the name's line; typing clears it.
    PaymentMethodEditSheet sheet(std::nullopt, true, *CurrencyConfig::fromCode("USD"));
    sheet.show();
    // The switch is turned on with the amount left empty, so both name and target are wrong on the
    // first submit.
    sheet.findChild<QCheckBox*>(QStringLiteral("alert_switch"))->setChecked(true);
    sheet.submit();
    auto* nameError = sheet.findChild<QLabel*>(QStringLiteral("name_error"));
    auto* alertError = sheet.findChild<QLabel*>(QStringLiteral("alert_error"));
    EXPECT_TRUE(nameError->isVisible());
    EXPECT_EQ(nameError->text(), "Please enter a name");
    EXPECT_FALSE(alertError->isVisible());
    // A refused submit must leave the sheet open, so the user can correct the input.
    EXPECT_TRUE(sheet.isVisible());
    QTest::keyClicks(sheet.findChild<QLineEdit*>(QStringLiteral("name_field")), "V");
    EXPECT_FALSE(nameError->isVisible());
    // The name is now "V" and passes, so the check moves on to the still empty amount.
    sheet.submit();
    EXPECT_TRUE(alertError->isVisible());
    // In dollars the sign stands before the amount.
    QApplication::processEvents();
    auto* sign = sheet.findChild<QLabel*>(QStringLiteral("alert_currency_sign"));
    auto* amount = sheet.findChild<QLineEdit*>(QStringLiteral("alert_field"));
    EXPECT_EQ(sign->text(), "$");
    // Positions are valid only after layout has run, which is why events are processed just before
    // this comparison.
    EXPECT_LT(sign->geometry().x(), amount->geometry().x());
    // The field drops the letter while typing, so "12a3" leaves 123.
    QTest::keyClicks(amount, "12a3");
    EXPECT_EQ(amount->text(), "123");
    sheet.setStartDay(31);
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("start_day_value"))->text(), "Day 31 of each month");
    sheet.submit();
    ASSERT_TRUE(sheet.result());
    EXPECT_EQ(sheet.result()->alertAmount, 123);
    EXPECT_EQ(sheet.result()->alertStartDay, 31);

    // Editing a method with a target starts with the switch on and plain digits.
    PaymentMethodEntity method;
    method.id = "m";
    method.name = "Card";
    method.alertAmount = 30000;
    method.alertStartDay = 7;
    PaymentMethodEditSheet edit(method, true, *CurrencyConfig::fromCode("KRW"));
    // This sheet is never shown, so the initial values must already be filled in by its
    // constructor.
    EXPECT_TRUE(edit.findChild<QCheckBox*>(QStringLiteral("alert_switch"))->isChecked());
    EXPECT_EQ(edit.findChild<QLineEdit*>(QStringLiteral("alert_field"))->text(), "30000");
    EXPECT_EQ(edit.findChild<QLabel*>(QStringLiteral("alert_currency_sign"))->text(), "원");
    // A shared ledger keeps no targets: no section, the stored start day.
    PaymentMethodEditSheet shared(method, false, *CurrencyConfig::fromCode("KRW"));
    EXPECT_FALSE(shared.findChild<QWidget*>(QStringLiteral("target_section")));
    // The method passed in has a target of 30000, but the result carries none, while start day 7
    // comes through unchanged even though no control shows it.
    shared.submit();
    ASSERT_TRUE(shared.result());
    EXPECT_FALSE(shared.result()->alertAmount);
    EXPECT_EQ(shared.result()->alertStartDay, 7);
}

TEST_F(PaymentMethodScreensTest, ThePickerListsTheEntrysDeletedMethodLast) {
    test::ScopedLanguage english(AppLanguage::English);
    PaymentMethodEntity active;
    active.id = "visa";
    active.name = "Visa";
    PaymentMethodEntity gone;
    gone.id = "old";
    gone.name = "Old card";
    gone.type = PaymentMethodType::cash;
    gone.deletedAt = Instant::parse(QStringLiteral("2025-02-01T00:00:00.000"));
    // The deleted method goes in first, so finding it last in the options shows that it was moved
    // there.
    const PaymentMethodResolver resolver({gone, active});

    const QList<PaymentMethodOption> options = paymentMethodOptions(resolver, QStringLiteral("old"));
    // Three options: "None", the active method, and the deleted one because the entry still uses
    // it.
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0].name, "None");
    EXPECT_FALSE(options[0].selected);
    EXPECT_EQ(options[1].id, "visa");
    EXPECT_EQ(options[2].id, "old");
    EXPECT_EQ(options[2].suffix, "Deleted");
    EXPECT_TRUE(options[2].selected);
    // Once the entry carries another method, the deleted one is not offered; "" is no selection.
    EXPECT_EQ(paymentMethodOptions(resolver, QStringLiteral("visa")).size(), 2);
    EXPECT_TRUE(paymentMethodOptions(resolver, QString()).first().selected);
    EXPECT_EQ(paymentMethodBadgeText(resolver, QStringLiteral("old")), "Old card (Deleted)");
    // An id the resolver does not know gives no badge at all, not an empty one.
    EXPECT_EQ(paymentMethodBadgeText(resolver, QStringLiteral("elsewhere")), std::nullopt);
    {
        // Only the deletion marker is translated; the method's name stays as it was entered. The
        // inner block brings English back for the picker below.
        test::ScopedLanguage japanese(AppLanguage::Japanese);
        EXPECT_EQ(paymentMethodBadgeText(resolver, QStringLiteral("old")), "Old card (削除済み)");
    }

    // Tapping "None" gives a result without an id.
    PaymentMethodPicker picker(resolver, QStringLiteral("old"));
    picker.show();
    picker.list()->activateRow(0);
    // The result itself must be set: that is what tells a choice of "None" apart from no choice,
    // since the id is absent in both cases.
    ASSERT_TRUE(picker.result());
    EXPECT_EQ(picker.result()->paymentMethodId, std::nullopt);
}

TEST_F(PaymentMethodScreensTest, TheStatsSectionTakesANewRangeAsANewSectionWould) {
    test::ScopedLanguage english(AppLanguage::English);
    insertMethod("a", 0);
    insertMethod("b", 1);
    addExpense("a", 60000, QDateTime(QDate(2025, 4, 5), QTime(12, 0)));
    addExpense("b", 30000, QDateTime(QDate(2025, 3, 5), QTime(12, 0)));
    const QDateTime april(QDate(2025, 4, 1), QTime(0, 0));
    const QDateTime aprilEnd(QDate(2025, 4, 30), QTime(23, 59));
    PaymentMethodStatsSection section(container, april, aprilEnd);
    section.show();
    // Each row reads as name, amount and share, joined by bars. March's expense is outside the
    // range, so a has the whole total.
    const QStringList aprilRows{"a|60,000원|100%"};
    ASSERT_TRUE(processEventsUntil([&] { return section.rowTexts() == aprilRows; }));

    // Nothing of April stays while March is read.
    section.setRange(QDateTime(QDate(2025, 3, 1), QTime(0, 0)), QDateTime(QDate(2025, 3, 31), QTime(23, 59)));
    // Checked before any events run, so the old rows must be gone as soon as setRange returns and
    // not when the new data arrives.
    EXPECT_NE(section.rowTexts(), aprilRows);
    ASSERT_TRUE(processEventsUntil([&] { return section.rowTexts() == QStringList{"b|30,000원|100%"}; }));
    EXPECT_TRUE(section.isVisible());

    // Paused, it reads the new range only once resumed.
    section.setPaused(true);
    section.setRange(april, aprilEnd);
    // The condition is never true, so this simply runs the event loop for the full 100 ms, giving
    // an unwanted read the chance to show up. The return value does not matter here.
    processEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(section.rowTexts().isEmpty());
    EXPECT_FALSE(section.isVisible());
    // Resuming is enough to load the range set during the pause; setRange is not called again.
    section.setPaused(false);
    ASSERT_TRUE(processEventsUntil([&] { return section.rowTexts() == aprilRows; }));
}

TEST_F(PaymentMethodScreensTest, TheStatsSectionSharesOverTheMethodsShown) {
    test::ScopedLanguage english(AppLanguage::English);
    insertMethod("a", 0);
    insertMethod("b", 1);
    insertMethod("c", 2, std::nullopt, 1, QStringLiteral("cash"), /*deleted=*/true);
    // The shares are taken over the three rows shown: 60000 + 30000 + 10000 = 100000, giving 60,
    // 30 and 10 %. The 50000 of the unknown method and the 7000 without one stay out of the total;
    // with the 50000 included, a would drop to 40 %.
    const QDateTime day(QDate(2025, 4, 5), QTime(12, 0));
    addExpense("b", 30000, day);
    addExpense("a", 60000, day);
    addExpense("c", 10000, day);
    addExpense("unknown", 50000, day);  // a method this ledger does not know
    addExpense(QString(), 7000, day);

    PaymentMethodStatsSection section(container, QDateTime(QDate(2025, 4, 1), QTime(0, 0)),
                                      QDateTime(QDate(2025, 4, 30), QTime(23, 59)));
    section.show();
    ASSERT_TRUE(processEventsUntil([&] { return section.rowTexts().size() == 3; }));
    EXPECT_EQ(section.rowTexts(), (QStringList{"a|60,000원|60%", "b|30,000원|30%", "c (Deleted)|10,000원|10%"}))
        << section.rowTexts().join(' ').toStdString();

    // A range without payment methods takes no space.
    QWidget host;
    // The host is the parent and deletes the section when it goes out of scope. Showing the host
    // would normally show its children too, so a hidden section must have hidden itself.
    auto* none = new PaymentMethodStatsSection(container, QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                                               QDateTime(QDate(2024, 1, 31), QTime(0, 0)), std::nullopt, std::nullopt,
                                               &host);
    host.show();
    processEventsUntil([] { return false; }, 100);
    EXPECT_FALSE(none->isVisible());
    EXPECT_TRUE(none->rowTexts().isEmpty());

    // 1 and 2: 33 % and 67 %.
    PaymentMethodEntity one;
    one.id = "x";
    one.name = "x";
    PaymentMethodEntity two;
    two.id = "y";
    two.name = "y";
    // Rows come out by falling amount: y with 2 of 3 is first at 66.7 %, rounded to 67, and x
    // follows at 33.3 %, rounded to 33, although x was listed first.
    const auto rows = paymentMethodBreakdownRows({{"x", 1}, {"y", 2}}, PaymentMethodResolver({one, two}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(roundHalfAwayFromZero(rows[0].share * 100), 67);
    EXPECT_EQ(roundHalfAwayFromZero(rows[1].share * 100), 33);
}

}  // namespace
}  // namespace quillet
