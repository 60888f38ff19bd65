/*
 * Checks instalments on the desktop expense panel: choosing a number of months for a new entry,
 * and showing, deleting or paying off a stored series early. Stored series come from seriesRow(),
 * and openDetail() opens one payment and waits until it is loaded. The payoff tests steer the
 * shared repository, or change the database behind the screen's back, and then compare the
 * message, the live rows and the analytics with what should have happened.
 */
#include "desktop_entry_panel_test_env.h"

#include "features/expense/presentation/desktop/desktop_installment_picker_dialog.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "support/scoped_language.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace expense_entry;

// All rows that seriesRow() makes carry the same group id. A test that needs a second series must
// therefore empty the table first, or both would count as one.
class DesktopInstallmentTest : public DesktopEntryPanelTest {
protected:
    // Payment `current` of a stored series of `months` × 100,000.
    qint64 seriesRow(int current, int months = 6, bool paidOff = false) {
        qint64 id = 0;
        // Payment n is dated the 10th of month n in 2026, so a series can have at most 12
        // payments. With `paidOff`, only the payment asked for carries the early payoff mark.
        for (int n = 1; n <= months; ++n) {
            const qint64 row = storedExpense(QStringLiteral("TV") + QString::number(n), 100000, QDateTime(QDate(2026, n, 10), QTime(9, 0)),
                                             Row{{QStringLiteral("is_installment"), 1},
                                                 {QStringLiteral("installment_months"), months},
                                                 {QStringLiteral("installment_current"), n},
                                                 {QStringLiteral("installment_group_id"), QStringLiteral("grp")},
                                                 {QStringLiteral("is_early_payoff"), paidOff && n == current ? 1 : 0}});
            if (n == current) id = row;
        }
        // Stays 0 when `current` lies outside 1 to `months`, as no row matches it then.
        return id;
    }
    DesktopExpenseEntryScreen* openDetail(qint64 id) {
        DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/%1").arg(id));
        // A null screen makes the condition false until the wait runs out, and null is then
        // returned for the caller to assert on.
        processEventsUntil([&] { return screen && form(*screen).editingExpenseId.has_value(); });
        settle();
        return screen;
    }
    QPushButton* chip(DesktopExpenseEntryScreen* screen) { return screen->formPanel()->installmentChip(); }
};

TEST_F(DesktopInstallmentTest, ThePickerOffersLumpSumAndTwoToTwelveMonthsWithAPreview) {
    // 0 stands for a lump sum. There is no 1, since a single payment would be the same thing.
    EXPECT_EQ(DesktopInstallmentPickerDialog::choices(), (QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ScopedLanguage korean(AppLanguage::Korean);
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen);
    screen->send(UpdateAmount{100000});
    settle();
    EXPECT_EQ(chip(screen)->text(), QStringLiteral("일시불 ▸"));
    QTest::mouseClick(chip(screen), Qt::LeftButton);
    ExpenseEntryDialogFrame* picker = dialog(QStringLiteral("installmentPickerDialog"));
    ASSERT_TRUE(picker);
    QLabel* amount = picker->findChild<QLabel*>(QStringLiteral("installment_preview_amount"));
    QLabel* caption = picker->findChild<QLabel*>(QStringLiteral("installment_preview_caption"));
    EXPECT_EQ(amount->text(), QStringLiteral("100,000원"));
    EXPECT_EQ(caption->text(), QStringLiteral("일시불"));
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("installment_choice_3")), Qt::LeftButton);
    // 100,000 / 3 is 33,333.33, and the preview shows whole won only. The caption previews the
    // first of the three payments.
    EXPECT_EQ(amount->text(), QStringLiteral("33,333원"));
    EXPECT_EQ(caption->text(), QStringLiteral("1/3회차"));
    // Nothing is sent before OK.
    EXPECT_FALSE(form(*screen).installmentMonths);
    press(picker, QStringLiteral("confirmButton"));
    ASSERT_TRUE(processEventsUntil([&] { return form(*screen).installmentMonths == 3; }));
    EXPECT_EQ(chip(screen)->text(), QStringLiteral("3개월 ▸"));
    // A new entry has no sub-row.
    EXPECT_FALSE(screen->formPanel()->installmentSubRow()->isVisible());

    QTest::mouseClick(chip(screen), Qt::LeftButton);
    picker = dialog(QStringLiteral("installmentPickerDialog"));
    ASSERT_TRUE(picker);
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("installment_choice_0")), Qt::LeftButton);
    // Choosing 0 has to clear the instalment altogether, and not store a series of zero months.
    press(picker, QStringLiteral("confirmButton"));
    ASSERT_TRUE(processEventsUntil([&] { return !form(*screen).hasInstallment(); }));

    // Cancel changes nothing.
    QTest::mouseClick(chip(screen), Qt::LeftButton);
    picker = dialog(QStringLiteral("installmentPickerDialog"));
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("installment_choice_5")), Qt::LeftButton);
    press(picker, QStringLiteral("cancelButton"));
    EXPECT_FALSE(form(*screen).hasInstallment());

    // A fixed expense has no instalment chip.
    screen->send(ToggleRegisterAsFixedExpense{true});
    settle();
    // Even with no instalment set, the chip goes away as soon as the entry is to be registered as
    // a fixed expense.
    EXPECT_FALSE(chip(screen)->isVisible());
}

TEST_F(DesktopInstallmentTest, AStoredPaymentOffersDeletionAndPayoffInEachLanguage) {
    const qint64 second = seriesRow(2);
    // The total is worked out from the row: 6 × 100,000 = 600,000. The language changes the words
    // around it, while the currency stays won in all three.
    const struct {
        AppLanguage language;
        QString chip;
        QString line;
    } languages[] = {{AppLanguage::Korean, QStringLiteral("2/6회차"), QStringLiteral("월 100,000원 · 총 600,000원")},
                     {AppLanguage::Japanese, QStringLiteral("2/6回目"), QStringLiteral("月100,000원 · 合計600,000원")},
                     {AppLanguage::English, QStringLiteral("Payment 2/6"), QStringLiteral("Monthly 100,000원 · Total 600,000원")}};
    for (const auto& c : languages) {
        ScopedLanguage language(c.language);
        DesktopExpenseEntryScreen* screen = openDetail(second);
        ASSERT_TRUE(screen);
        EXPECT_EQ(chip(screen)->text(), c.chip);
        EXPECT_TRUE(screen->formPanel()->installmentSubRow()->isVisible());
        EXPECT_EQ(screen->formPanel()->findChild<QLabel*>(QStringLiteral("desktop_expense_installment_line"))->text(), c.line);
        EXPECT_TRUE(screen->formPanel()->payoffButton()->isVisible());
        // Read-only: the chip does nothing.
        QTest::mouseClick(chip(screen), Qt::LeftButton);
        // That a dialog stays away can only be shown by waiting the whole time, so the limit is
        // kept short here.
        EXPECT_FALSE(dialog(QStringLiteral("installmentEditBlockedDialog"), 200));
        screen->markStartedEditing();
        QTest::mouseClick(chip(screen), Qt::LeftButton);
        ExpenseEntryDialogFrame* blocked = dialog(QStringLiteral("installmentEditBlockedDialog"));
        ASSERT_TRUE(blocked);
        // A stored payment cannot be given another number of months; the dialog offers deletion of
        // the series in its place. Cancelling that keeps the rows for the next language.
        press(blocked, QStringLiteral("deleteButton"));
        EXPECT_TRUE(dialog(QStringLiteral("installmentDeleteDialog")));
        press(dialog(QStringLiteral("installmentDeleteDialog")), QStringLiteral("cancelButton"));
        navigator->pop();
        settle();
    }
    // The last payment has nothing left to pay off.
    database->execute(QStringLiteral("DELETE FROM expenses"));
    DesktopExpenseEntryScreen* last = openDetail(seriesRow(6));
    EXPECT_FALSE(last->formPanel()->payoffButton()->isVisible());
}

TEST_F(DesktopInstallmentTest, APaidOffSeriesShowsItsBadges) {
    ScopedLanguage korean(AppLanguage::Korean);
    // Payment 3 of 6 carries the payoff mark, and that number appears in the badge below.
    DesktopExpenseEntryScreen* screen = openDetail(seriesRow(3, 6, true));
    ASSERT_TRUE(screen);
    EXPECT_EQ(chip(screen)->text(), QStringLiteral("완납"));
    EXPECT_EQ(screen->formPanel()->findChild<QLabel*>(QStringLiteral("desktop_expense_payoff_badge"))->text(), QStringLiteral("✓ 3회차에서 완납"));
    EXPECT_EQ(screen->formPanel()->findChild<QLabel*>(QStringLiteral("desktop_expense_installment_line"))->text(),
              QStringLiteral("6개월 할부 → 100,000원 일시 납부"));
    EXPECT_FALSE(screen->formPanel()->payoffButton()->isVisible());
    screen->markStartedEditing();
    QTest::mouseClick(chip(screen), Qt::LeftButton);
    // Editing has started, so the read-only state is not the reason: a series already paid off
    // offers neither the blocked notice nor the picker.
    EXPECT_FALSE(dialog(QStringLiteral("installmentEditBlockedDialog"), 200));
    EXPECT_FALSE(dialog(QStringLiteral("installmentPickerDialog"), 200));
}

TEST_F(DesktopInstallmentTest, AnEarlyPayoffDisablesSaveAndDeleteWhileItRunsAndClosesOnSuccess) {
    ScopedLanguage korean(AppLanguage::Korean);
    const qint64 third = seriesRow(3);
    // A payoff that fails leaves the series and the screen as they were.
    repository->failPayoff = true;
    DesktopExpenseEntryScreen* screen = openDetail(third);
    ASSERT_TRUE(screen);
    // Read-only, the chip does nothing; editing, it offers the payoff.
    EXPECT_FALSE(screen->formPanel()->payoffButton()->isEnabled());
    screen->markStartedEditing();
    QTest::mouseClick(screen->formPanel()->payoffButton(), Qt::LeftButton);
    press(dialog(QStringLiteral("earlyPayoffDialog")), QStringLiteral("confirmButton"));
    settle();
    // The text is expected in English even though the language is Korean.
    EXPECT_EQ(snack(), QStringLiteral("Failed to process early payoff"));
    EXPECT_FALSE(screen->isProcessing());
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_TRUE(deleteButton(screen)->isEnabled());
    // All six payments are still live, so the failed payoff has not deleted the later ones.
    EXPECT_EQ(database->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE deleted_at IS NULL")).toInt(), 6);

    repository->failPayoff = false;
    // Both start as true, so the checks below also fail if the hook never runs.
    bool saveWhile = true;
    bool deleteWhile = true;
    // Runs inside the payoff call, the only moment at which the busy state can be seen from here.
    // It holds references to locals of this test, so it must not be called after the test ends.
    repository->duringPayoff = [&] {
        saveWhile = saveButton(screen)->isEnabled();
        deleteWhile = deleteButton(screen)->isEnabled();
    };
    QTest::mouseClick(screen->formPanel()->payoffButton(), Qt::LeftButton);
    press(dialog(QStringLiteral("earlyPayoffDialog")), QStringLiteral("confirmButton"));
    ASSERT_TRUE(closed());
    EXPECT_FALSE(saveWhile);
    EXPECT_FALSE(deleteWhile);
    EXPECT_EQ(**result, QVariant(true));
    // Paying off at payment 3 covers that payment and the three after it, 4 × 100,000 = 400,000.
    // Payments 4, 5 and 6 are deleted, which leaves the three live rows counted below.
    EXPECT_EQ(snack(), QStringLiteral("완납 처리 완료 (400,000원, 3건 삭제)"));
    const std::vector<Json> completed = analytics.named(QStringLiteral("installment_completed"));
    // One event for two attempts: the failed payoff must not be reported as completed.
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0]["total_months"], 6);
    EXPECT_EQ(completed[0]["was_early"], true);
    EXPECT_EQ(database->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE deleted_at IS NULL")).toInt(), 3);
}

// A payment deleted on another device (pulled by a sync) has no payoff
// figures: nothing is written, nothing is reported as done.
TEST_F(DesktopInstallmentTest, APaymentDeletedMeanwhileIsNotPaidOffAndTheUserIsTold) {
    // Marks the row directly in the database, so the open screen does not learn of it and still
    // offers the payoff.
    const char* deletedAt = "UPDATE expenses SET deleted_at = '2026-03-12T09:00:00.000' WHERE id = ?";
    for (const auto& [language, text] : {std::pair{AppLanguage::Korean, "완납 정보를 조회할 수 없습니다"},
                                         std::pair{AppLanguage::Japanese, "完済情報を取得できません"},
                                         std::pair{AppLanguage::English, "Unable to retrieve payoff information"}}) {
        ScopedLanguage scoped(language);
        // Removes the series of the previous language, whose group id the new one uses again.
        database->execute(QStringLiteral("DELETE FROM expenses"));
        const qint64 third = seriesRow(3);
        DesktopExpenseEntryScreen* screen = openDetail(third);
        ASSERT_TRUE(screen);
        screen->markStartedEditing();
        QTest::mouseClick(screen->formPanel()->payoffButton(), Qt::LeftButton);
        ExpenseEntryDialogFrame* offered = dialog(QStringLiteral("earlyPayoffDialog"));
        ASSERT_TRUE(offered);
        // Gone while the dialog was open.
        database->execute(QString::fromLatin1(deletedAt), {third});
        press(offered, QStringLiteral("confirmButton"));
        settle();
        EXPECT_EQ(snack(), QString::fromUtf8(text));
        EXPECT_EQ(navigator->depth(), 2);
        // Six payments less the one marked as deleted leaves five. None of them may carry the
        // payoff mark, so no neighbour was paid off in its place.
        EXPECT_EQ(database->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE deleted_at IS NULL AND is_early_payoff = 0")).toInt(), 5);

        // Gone before the payoff was offered: no other payment's figures stand in.
        SnackMessage::of(&window)->setText(QString());
        // The message was emptied just before, so the same text afterwards can only come from this
        // second click.
        QTest::mouseClick(screen->formPanel()->payoffButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog(QStringLiteral("earlyPayoffDialog"), 300));
        EXPECT_EQ(snack(), QString::fromUtf8(text));
        navigator->pop();
        settle();
    }
    // Checked once after all languages, so it covers the refused payoffs of every pass.
    EXPECT_TRUE(analytics.named(QStringLiteral("installment_completed")).empty());
}

}  // namespace
}  // namespace quillet::test
