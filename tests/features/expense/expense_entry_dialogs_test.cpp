/*
 * Opens the expense entry dialogs, along with a few dialogs of other widgets, as real windows over
 * a parent page and checks their texts, the ways they close and how readable their buttons are.
 * Each dialog is started as a coroutine task, looked up among the page's children, read or closed
 * by the test, and its task is then awaited. Since the lookup knows only the page and not which
 * dialog was asked for, a closed dialog has to be deleted before the next one is opened. The label
 * of the save button is checked by itself, without a page.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/widgets/expense_entry_dialogs.h"
#include "features/budget/presentation/desktop/budget_choice_dialog.h"
#include "features/expense/presentation/widgets/expense_save_button_label.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"
#include "widgets/income_category_name_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillet::test {
namespace {

// The search goes through nested widgets too, and takes hidden labels as well as visible ones.
// Each label stays one entry of the list, so a later contains() needs the whole text of a label:
// "4회" is not found inside a longer sentence.
QStringList texts(QWidget* dialog) {
    QStringList all;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty()) all << label->text();
    return all;
}

class ExpenseEntryDialogsTest : public ::testing::Test {
protected:
    // The open dialog of this page, once it is shown.
    QDialog* openDialog() {
        QDialog* found = nullptr;
        // A dialog can exist before it is visible, so the lookup is repeated while events run. The
        // pointer keeps the result of the last pass, which may be null.
        processEventsUntil([&] {
            found = page.findChild<QDialog*>();
            return found && found->isVisible();
        });
        return found;
    }

    // Parent of the dialogs under test. openDialog searches below this widget only, so a dialog
    // given another parent would not be found.
    QWidget page;
    CurrencyFormatter won{CurrencyConfig::fromCode(QStringLiteral("KRW"))};
};

TEST_F(ExpenseEntryDialogsTest, TheyShowTheCallersFiguresInEachLanguage) {
    struct Case {
        AppLanguage language;
        // Starts the dialog and hands back its task, which the loop awaits only after closing the
        // window.
        std::function<QCoro::Task<>(QWidget*)> show;
        QStringList wanted;  // among the texts shown
    };
    // The figures agree with payment 2 of 6: four payments of 10000 are left, 40000 together, and
    // with the current one 50000. The dialog is expected to show the count 4 and the 50,000.
    const EarlyPayoffInfo payoff{10000, 40000, 4, 50000};
    // The delete dialog gets the amount of one payment and the number of months and shows their
    // product: 33,333 × 3 = 99,999.
    const Case cases[] = {
        {AppLanguage::Korean,
         [&](QWidget* p) { return ExpenseEntryDialogs::showInstallmentDeleteDialog(p, won, 33333, {}, "Laptop", 3); },
         {"할부 지출 삭제", "99,999원", "3회", "3개월 할부의 모든 회차가\n함께 삭제됩니다."}},
        {AppLanguage::Korean,
         [&](QWidget* p) { return ExpenseEntryDialogs::showEarlyPayoffDialog(p, won, 2, {}, payoff, "Laptop", 6); },
         {"2/6회차", "4회", "50,000원"}},
        {AppLanguage::Japanese,
         [&](QWidget* p) { return ExpenseEntryDialogs::showEarlyPayoffDialog(p, won, 2, {}, payoff, "Laptop", 6); },
         {"2/6回目"}},
        {AppLanguage::English,
         [&](QWidget* p) { return ExpenseEntryDialogs::showEarlyPayoffDialog(p, won, 2, {}, payoff, "Laptop", 6); },
         {"Payment 2/6"}},
        {AppLanguage::Korean,
         [&](QWidget* p) {
             // The last two values are the payment day and the first month as year and month in
             // one number, so 5 and 202503 read as the 5th of each month from March 2025.
             return ExpenseEntryDialogs::showFixedExpenseChangeDialog(p, FixedExpenseCreated{"Rent", 500000, 5, 202503}, won, {});
         },
         {"2025년 3월부터\n매월 5일에 자동 등록됩니다.", "'Rent' 500,000원이\n고정지출로 등록되었습니다."}},
        {AppLanguage::Korean,
         [&](QWidget* p) {
             // The first and the last flag are set, so the sentence names the store and the
             // category, in that order, and leaves out the two fields between them.
             return ExpenseEntryDialogs::showFixedExpenseChangeDialog(
                 p, FixedExpenseFieldsChanged{"Rent", true, false, false, true}, won, {});
         },
         {"'Rent'의 사용처, 카테고리이(가) 수정되었습니다."}},
        {AppLanguage::Japanese,
         [&](QWidget* p) {
             return ExpenseEntryDialogs::showFixedExpenseChangeDialog(
                 p, FixedExpenseFieldsChanged{"Rent", true, false, false, true}, won, {});
         },
         {"「Rent」の利用先, カテゴリが修正されました。"}},
        {AppLanguage::English,
         [&](QWidget* p) {
             return ExpenseEntryDialogs::showFixedExpenseChangeDialog(
                 p, FixedExpenseFieldsChanged{"Rent", true, false, false, true}, won, {});
         },
         {"'Rent': Store, Category has been modified."}},
    };
    for (const Case& c : cases) {
        // Has to come before the dialog is built, and stays in scope until the dialog is gone.
        ScopedLanguage language(c.language);
        // A QCoro task runs at once up to its first suspension, so the dialog can be inspected
        // while the task is pending. Awaiting it here would wait for a dialog that nobody closes.
        auto task = c.show(&page);
        QDialog* dialog = openDialog();
        // A fatal check, because the lines below dereference the pointer.
        ASSERT_NE(dialog, nullptr);
        const QStringList shown = texts(dialog);
        for (const QString& want : c.wanted) EXPECT_TRUE(shown.contains(want)) << want.toStdString() << " in " << shown.join(" | ").toStdString();
        // Dialogs with a confirmButton are closed by a click on it, the others by reject(). One of
        // the two must have closed the window before the task is awaited.
        dialog->findChild<QPushButton*>("confirmButton") ? dialog->findChild<QPushButton*>("confirmButton")->click() : dialog->reject();
        awaitTask(std::move(task));
        QCoreApplication::processEvents();
        // processEvents does not deliver deferred deletes outside a running event loop, so they
        // are sent by hand. A closed dialog left under the page could be returned by findChild in
        // the next case, and the wait for a visible one would look at the wrong window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ExpenseEntryDialogsTest, ButtonsCloseFirstThenCallAndEscapeFollowsEachDialogsRule) {
    // The scope dialog stays open on Escape; its buttons call their callbacks.
    QString chosen;
    // Both callbacks write the same variable, so its value at the end tells which of them ran.
    auto scope = ExpenseEntryDialogs::showInstallmentScopeDialog(&page, [&] { chosen = "all"; }, [&] { chosen = "current"; });
    QDialog* dialog = openDialog();
    // QDialog rejects itself on Escape by default, so a dialog that is still visible afterwards
    // must treat the key differently.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    dialog->findChild<QPushButton*>("currentButton")->click();
    awaitTask(std::move(scope));
    // Read only once the task has ended, so the check holds whether the callback runs within the
    // click or after the window has closed.
    EXPECT_EQ(chosen, "current");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The unlink warning closes on Escape without calling either.
    int calls = 0;
    // One counter serves both callbacks, so a count of 0 rules out either.
    auto unlink = ExpenseEntryDialogs::showUnlinkFixedExpenseWarningDialog(&page, [&] { ++calls; }, [&] { ++calls; });
    dialog = openDialog();
    QTest::keyClick(dialog, Qt::Key_Escape);
    awaitTask(std::move(unlink));
    EXPECT_EQ(calls, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The change report ignores Escape; closing the window calls the dismissal.
    bool dismissed = false;
    auto report = ExpenseEntryDialogs::showFixedExpenseChangeDialog(&page, FixedExpenseFieldsChanged{"Rent", true}, won,
                                                                    [&] { dismissed = true; });
    dialog = openDialog();
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    // Closes the window without going through a button; the await below shows that this way out
    // ends the task too.
    dialog->close();
    awaitTask(std::move(report));
    EXPECT_TRUE(dismissed);

    // Without change information nothing shows and nothing is called.
    dismissed = false;
    // Awaited in place, since there should be no dialog to close first.
    awaitTask(ExpenseEntryDialogs::showFixedExpenseChangeDialog(&page, std::nullopt, won, [&] { dismissed = true; }));
    EXPECT_FALSE(dismissed);
}

TEST_F(ExpenseEntryDialogsTest, SaveLabelReadsMoveWhileAMoveIsPending) {
    // "Move" and "Move to Family" come from the translations, unlike "Save", which the caller
    // passes in.
    ScopedLanguage english(AppLanguage::English);
    ExpenseSaveButtonLabel plain("Save", std::nullopt, 16, QFont::DemiBold);
    EXPECT_EQ(plain.findChild<QLabel*>("saveLabel")->text(), "Save");
    ExpenseSaveButtonLabel moving("Save", QStringLiteral("Family"), 16, QFont::DemiBold);
    // With a target ledger the single label is not created at all; the two labels checked next
    // take its place, and the caller's "Save" is not shown in them.
    EXPECT_EQ(moving.findChild<QLabel*>("saveLabel"), nullptr);
    EXPECT_EQ(moving.findChild<QLabel*>("moveLabel")->text(), "Move");
    EXPECT_EQ(moving.findChild<QLabel*>("targetLedgerLabel")->text(), "Family");
    // The ledger name does not take the size of 16 given to the constructor.
    EXPECT_EQ(moving.findChild<QLabel*>("targetLedgerLabel")->font().pixelSize(), 13);
    EXPECT_EQ(moving.accessibleName(), "Move to Family");
    EXPECT_EQ(ExpenseSaveButtonLabel::verticalPadding(true).top(), 4);
    EXPECT_EQ(ExpenseSaveButtonLabel::verticalPadding(false).bottom(), 14);
}

// Every dialog in the three languages, under the build folder.
// The lightness between the darkest and the lightest pixel of a button as
// its dialog shows it: text of the dialog's own colour leaves none.
int inkRange(const QImage& dialog, const QRect& button) {
    // Both start at the opposite end, so the first pixel sets them. A rectangle without pixels
    // leaves 0 - 255 = -255, which fails a check for a positive range.
    int lightest = 0;
    int darkest = 255;
    // QRect's bottom() and right() name the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = button.top(); y <= button.bottom(); ++y) {
        for (int x = button.left(); x <= button.right(); ++x) {
            const int lightness = dialog.pixelColor(x, y).lightness();
            lightest = std::max(lightest, lightness);
            darkest = std::min(darkest, lightness);
        }
    }
    return lightest - darkest;
}

// Each dialog in the three languages and both themes, so that a person can
// look at them under the build folder; every button's text must stand out.
TEST_F(ExpenseEntryDialogsTest, ScreenshotsShowEveryButtonInBothThemes) {
    // Relative to the directory the tests are started in, so that decides where the pictures end
    // up.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/entry_dialogs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    page.resize(600, 800);
    page.show();
    const EarlyPayoffInfo payoff{10000, 40000, 4, 50000};
    // The coroutine lambdas await a call and drop what it returns, which gives all entries the one
    // type Task<>. They capture nothing, so their frames depend on no closure. The callbacks are
    // left empty because no button is clicked here.
    const std::pair<const char*, std::function<QCoro::Task<>(QWidget*)>> dialogs[] = {
        {"discard_changes", [](QWidget* p) -> QCoro::Task<> { co_await ExpenseEntryDialogs::askDiscardUnsavedInput(p); }},
        {"delete_confirm",
         [](QWidget* p) -> QCoro::Task<> {
             co_await DeleteConfirmDialog::show(p, QStringLiteral("삭제"), QStringLiteral("이 항목을 삭제할까요?"));
         }},
        {"budget_choice",
         [](QWidget* p) -> QCoro::Task<> {
             co_await BudgetChoiceDialog::ask(p, {QStringLiteral("예산"), QStringLiteral("바꿀까요?"), QStringLiteral("아니요"),
                                                  QStringLiteral("네"), true});
         }},
        {"income_category_name",
         [](QWidget* p) -> QCoro::Task<> {
             co_await IncomeCategoryNameDialog::ask(p, QStringLiteral("카테고리"), QStringLiteral("급여"), QStringLiteral("저장"));
         }},
        {"installment_delete", [&](QWidget* p) { return ExpenseEntryDialogs::showInstallmentDeleteDialog(p, won, 33333, {}, "노트북", 3); }},
        {"installment_scope", [&](QWidget* p) { return ExpenseEntryDialogs::showInstallmentScopeDialog(p, {}, {}); }},
        {"early_payoff", [&](QWidget* p) { return ExpenseEntryDialogs::showEarlyPayoffDialog(p, won, 2, {}, payoff, "노트북", 6); }},
        {"edit_blocked", [&](QWidget* p) { return ExpenseEntryDialogs::showInstallmentEditBlockedDialog(p, {}); }},
        {"fixed_delete", [&](QWidget* p) { return ExpenseEntryDialogs::showFixedExpenseDeleteDialog(p, {}, {}); }},
        {"unlink", [&](QWidget* p) { return ExpenseEntryDialogs::showUnlinkFixedExpenseWarningDialog(p, {}, {}); }},
        {"fixed_created",
         [&](QWidget* p) { return ExpenseEntryDialogs::showFixedExpenseChangeDialog(p, FixedExpenseCreated{"월세", 500000, 5, 202503}, won, {}); }},
        {"fixed_fields_changed",
         [&](QWidget* p) {
             return ExpenseEntryDialogs::showFixedExpenseChangeDialog(p, FixedExpenseFieldsChanged{"월세", true, false, false, true}, won, {});
         }},
    };
    for (const bool dark : {false, true}) {
        // The theme is set on the application before the dialogs are created, so each one is built
        // under the theme it is pictured in.
        AppTheme::apply(*qApp, dark);
        for (const auto& [language, code] : test::kScreenshotLanguages) {
            ScopedLanguage scoped(language);
            for (const auto& [name, show] : dialogs) {
                // Name, language code and theme together keep the files apart. The arg() overload
                // with several strings fills all places in one pass, so a "%2" within the folder
                // path would not be replaced.
                const QString file = QStringLiteral("%1/%2_%3_%4.png")
                                         .arg(folder, QString::fromLatin1(name), QString::fromLatin1(code),
                                              dark ? QStringLiteral("dark") : QStringLiteral("light"));
                auto task = show(&page);
                QDialog* dialog = openDialog();
                ASSERT_NE(dialog, nullptr) << file.toStdString();
                // The size must be final before the picture is taken, as the button positions read
                // below have to match it.
                dialog->adjustSize();
                QCoreApplication::processEvents();
                const QImage image = dialog->grab().toImage();
                EXPECT_TRUE(image.save(file));
                // The picture is in device pixels and widget geometry in logical ones. At a ratio
                // of 2, a button at (20, 300) of 100 × 40 covers the pixels from (40, 600) on, 200
                // × 80 of them.
                const qreal scale = image.devicePixelRatio();
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                    // A hidden button is not painted into the picture, so its area would measure
                    // something else.
                    if (!button->isVisible()) continue;
                    const QRect area(button->mapTo(dialog, QPoint(0, 0)) * scale, button->size() * scale);
                    // A button painted in a single colour gives 0, the widest possible range is
                    // 255.
                    EXPECT_GT(inkRange(image, area), 60) << file.toStdString() << " " << button->objectName().toStdString();
                }
                // Ends the dialog without a key or a button, so it also works for those that stay
                // open on Escape.
                dialog->done(QDialog::Rejected);
                awaitTask(std::move(task));
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
    // The loop ends on the dark theme, and the theme belongs to the application, not to the
    // fixture. Tests that run later in this process would otherwise start dark.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet::test
