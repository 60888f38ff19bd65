/*
 * Drives a currency change through the running window and checks its effect on the tiles, the
 * preferences, the analytics and the amounts painted on the tabs. A test first fills the ledger
 * and the preferences, then opens the window, since the tabs and the currency provider take their
 * first values from there. The change then goes through the settings screen and its dialog, or
 * straight through the store and an invalidated provider. In both ways only the currency sign may
 * change: stored amounts are relabelled, not converted.
 */
#include "settings_pages_env.h"

#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "features/settings/presentation/desktop/currency_tile.h"
#include "features/main/presentation/desktop/desktop_scaffold.h"
#include "features/settings/presentation/desktop/desktop_currency_settings_screen.h"
#include "support/painted_texts.h"
#include "support/statement_log.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace quillet::test {
namespace {

class CurrencySettingsTest : public SettingsPagesTest {
protected:
    // Needs screen to be set, and gives null when the screen has no tile for the code.
    CurrencyTile* tile(const QString& code) { return screen->findChild<CurrencyTile*>(QStringLiteral("currency_tile_") + code); }
    void choose(const QString& code) {
        QTest::mouseClick(tile(code), Qt::LeftButton);
        settle();
    }
    // Reads through the window's own container, so it shows what the widgets are given and not
    // what the store holds. openWindow must have run.
    QString currentCode() { return container->read(currencyConfigProvider)->code(); }
    // Switches to the tab and collects the texts painted anywhere in the window, so text outside
    // the tab's own content counts too.
    QStringList paintedOnTab(int index) {
        auto* tab = window->findChild<QWidget*>(QStringLiteral("desktop_nav_%1").arg(index));
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
        // The condition is never true, so this runs events for the whole 300 and gives the tab
        // time to load and paint.
        processEventsUntil([] { return false; }, 300);
        QStringList texts;
        for (const PaintedText& painted : paintedTexts(*window)) texts << painted.text;
        return texts;
    }
    SnackMessage* snack() { return SnackMessage::of(window.get()); }

    // Each test that uses a tile sets this after openWindow; it belongs to the window.
    DesktopCurrencySettingsScreen* screen = nullptr;
};

TEST_F(CurrencySettingsTest, TheCurrentTileAndACancelledDialogChangeNothing) {
    preferences()->setString(QStringLiteral("selected_currency"), QStringLiteral("KRW"));
    openWindow();
    screen = open<DesktopCurrencySettingsScreen>(QStringLiteral("/settings/currency"));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(tile(QStringLiteral("KRW"))->isCurrent());
    EXPECT_FALSE(tile(QStringLiteral("JPY"))->isCurrent());

    // A click on the tile that is already current must not even ask.
    choose(QStringLiteral("KRW"));
    EXPECT_FALSE(dialogShown(QStringLiteral("currency_change_dialog")));

    struct Case {
        const char* name;
        // Closes the open dialog in its own way and tells whether it could. The loop then expects
        // the same untouched state after each of them.
        std::function<bool()> answer;
    };
    const Case cases[] = {
        {"cancel", [&] { return answerDialog(QStringLiteral("currency_change_dialog"), QStringLiteral("confirm_cancel")); }},
        {"escape", [&] {
             // The key press needs an existing widget, so the dialog is awaited first. This answer
             // returns true in any case; the check that the dialog is gone is what proves that
             // Escape worked.
             processEventsUntil([&] { return dialogShown(QStringLiteral("currency_change_dialog")); });
             QTest::keyClick(window->findChild<QWidget*>(QStringLiteral("currency_change_dialog")), Qt::Key_Escape);
             settle();
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(QStringLiteral("USD"));
        ASSERT_TRUE(c.answer());
        EXPECT_FALSE(dialogShown(QStringLiteral("currency_change_dialog")));
        EXPECT_EQ(currentCode(), QStringLiteral("KRW"));
        EXPECT_EQ(preferences()->getString(QStringLiteral("selected_currency")), QStringLiteral("KRW"));
        EXPECT_TRUE(tile(QStringLiteral("KRW"))->isCurrent());
    }
    // Counts over the whole test: the click on the current tile and both refused dialogs together
    // must send nothing.
    EXPECT_EQ(analytics.count(QStringLiteral("setting_changed")), 0);
}

TEST_F(CurrencySettingsTest, YenShowsOnTheOpenTabsWhileTheStoredAmountsStayAsTheyAre) {
    // The row goes in before the window opens, so the tabs find it on their first load. Its date
    // is two days before the fixture's clock, in the same month.
    db->insert(QStringLiteral("expenses"), Row{{"store", "Bakery"}, {"amount", 12345.0}, {"categoryId", "food"},
                                               {"date", QDateTime(QDate(2025, 4, 12), QTime(9, 0)).toMSecsSinceEpoch()},
                                               {"is_excluded_from_budget", 0}});
    preferences()->setString(QStringLiteral("selected_currency"), QStringLiteral("KRW"));
    openWindow();
    // Both tabs built and showing won first.
    EXPECT_TRUE(paintedOnTab(2).join(u'|').contains(QStringLiteral("12,345원")));
    EXPECT_TRUE(paintedOnTab(0).join(u'|').contains(QStringLiteral("12,345원")));

    screen = open<DesktopCurrencySettingsScreen>(QStringLiteral("/settings/currency"));
    ASSERT_TRUE(screen);
    choose(QStringLiteral("JPY"));
    ASSERT_TRUE(answerDialog(QStringLiteral("currency_change_dialog"), QStringLiteral("confirm_accept")));
    // Saving goes on after the dialog has closed, so the results are read only once the screen
    // reports that it is done.
    ASSERT_TRUE(processEventsUntil([&] { return !screen->isSaving(); }));
    EXPECT_TRUE(tile(QStringLiteral("JPY"))->isCurrent());
    EXPECT_EQ(snack()->text(), QStringLiteral("Currency changed successfully."));
    EXPECT_TRUE(snack()->isVisible());
    // Moves the fake clock past the message's display time, so the test does not have to wait for
    // it.
    clock.advance(2100);
    EXPECT_FALSE(snack()->isVisible());

    EXPECT_EQ(preferences()->getString(QStringLiteral("selected_currency")), QStringLiteral("JPY"));
    // A second Preferences on the same path has no share in the first one's memory, so it can see
    // JPY only if the change reached the file.
    EXPECT_EQ(Preferences(preferencesPath()).getString(QStringLiteral("selected_currency")), QStringLiteral("JPY"));
    const auto events = analytics.named(QStringLiteral("setting_changed"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["setting"], "currency");
    EXPECT_EQ(events[0]["value"], "JPY");

    // Takes the settings screen off the tabs before they are looked at again.
    navigator().pop();
    settle();
    const QString home = paintedOnTab(0).join(u'|');
    EXPECT_TRUE(home.contains(QStringLiteral("12,345円"))) << home.toStdString();
    EXPECT_FALSE(home.contains(QStringLiteral("원")));
    const QString expenses = paintedOnTab(2).join(u'|');
    EXPECT_TRUE(expenses.contains(QStringLiteral("12,345円"))) << expenses.toStdString();
    // Looser than the check on the home tab: only the old amount is ruled out here, not the won
    // sign elsewhere.
    EXPECT_FALSE(expenses.contains(QStringLiteral("12,345원")));
    const auto stored = db->queryFirst(QStringLiteral("SELECT amount FROM expenses WHERE store = 'Bakery'"));
    ASSERT_TRUE(stored);
    // The row still holds 12345.0, while the tabs went from 12,345원 to 12,345円.
    EXPECT_DOUBLE_EQ(stored->value(QStringLiteral("amount")).toDouble(), 12345.0);
}

TEST_F(CurrencySettingsTest, ACurrencyChangeRewritesTheBuiltTabsWithoutReadingTheLedger) {
    db->insert(QStringLiteral("budgets"), Row{{"monthly_budget", 500000}, {"start_day", 1}, {"created_at", "2025-03-01"},
                                              {"updated_at", "2025-03-01"}});
    db->insert(QStringLiteral("budget_history"), Row{{"budget", 500000}, {"start_day", 1}, {"use_last_day_of_month", 0},
                                                     {"created_at", "2025-03-01"}});
    db->insert(QStringLiteral("expenses"), Row{{"store", "Bakery"}, {"amount", 12345.0}, {"categoryId", "food"},
                                               {"date", QDateTime(QDate(2025, 4, 12), QTime(9, 0)).toMSecsSinceEpoch()},
                                               {"is_excluded_from_budget", 0}});
    db->insert(QStringLiteral("incomes"), Row{{"id", QStringLiteral("pay")}, {"amount", 50000.0},
                                              {"category_id", QStringLiteral("income_salary")},
                                              {"date", QDateTime(QDate(2025, 4, 10), QTime(9, 0)).toMSecsSinceEpoch()}});
    preferences()->setString(QStringLiteral("selected_currency"), QStringLiteral("KRW"));
    openWindow();
    auto* scaffold = window->findChild<DesktopScaffold*>();
    ASSERT_TRUE(scaffold);
    // The digit in front is required, so 12,345원 matches but a word that merely contains the same
    // syllable does not.
    const QRegularExpression won(QStringLiteral("[0-9]원"));
    const QRegularExpression yen(QStringLiteral("[0-9]円"));
    const int amountTabs[] = {2, 4, 0};  // expenses, budget report, home (left on screen)
    for (const int tab : amountTabs) EXPECT_TRUE(paintedOnTab(tab).join(u'|').contains(won)) << tab;
    // Keeps the addresses of the built tabs, to be compared after the change. A tab built anew
    // would show the right sign and still fail.
    QWidget* built[] = {scaffold->tabContent(2), scaffold->tabContent(4), scaffold->tabContent(0)};

    {
        // The log starts only after all three tabs have loaded, so their first queries are not in
        // it.
        StatementLog log(*db);
        // Saves and invalidates by hand, without the settings screen, so a logged statement can
        // come only from the tabs' reaction to the new currency.
        ASSERT_TRUE(saveCurrencySelection(*preferences(), QStringLiteral("JPY")).isSuccess());
        container->invalidate(currencyConfigProvider);
        settle();
        // Read before the next tab click, so a query caused by switching tabs would not be blamed
        // on the currency change.
        EXPECT_TRUE(log.statements().isEmpty()) << log.statements().join(u'\n').toStdString();
        const QString home = paintedOnTab(0).join(u'|');
        EXPECT_TRUE(home.contains(QStringLiteral("12,345円"))) << home.toStdString();
        EXPECT_TRUE(home.contains(QStringLiteral("50,000円"))) << home.toStdString();
        EXPECT_FALSE(home.contains(won)) << home.toStdString();
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(amountTabs[i]);
        EXPECT_EQ(scaffold->tabContent(amountTabs[i]), built[i]);  // kept, not rebuilt
        const QString painted = paintedOnTab(amountTabs[i]).join(u'|');
        EXPECT_TRUE(painted.contains(yen)) << painted.toStdString();
        EXPECT_FALSE(painted.contains(won)) << painted.toStdString();
    }
}

TEST_F(CurrencySettingsTest, AStoreThatCannotWriteKeepsThePreviousCurrency) {
    // The preferences file would lie under a plain file: nothing can be written.
    QFile blocker(env.folder() + QStringLiteral("/blocker"));
    // Opening for writing creates the file. A plain file cannot hold entries, so the path below it
    // can be neither created nor written.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Must come before openWindow, which hands the store to the container and to the device id
    // service.
    usePreferences(std::make_shared<Preferences>(env.folder() + QStringLiteral("/blocker/preferences.json")));
    preferences()->setString(QStringLiteral("selected_currency"), QStringLiteral("USD"));  // held in memory only
    openWindow();
    screen = open<DesktopCurrencySettingsScreen>(QStringLiteral("/settings/currency"));
    ASSERT_TRUE(screen);
    choose(QStringLiteral("JPY"));
    ASSERT_TRUE(answerDialog(QStringLiteral("currency_change_dialog"), QStringLiteral("confirm_accept")));
    ASSERT_TRUE(processEventsUntil([&] { return !screen->isSaving(); }));

    EXPECT_TRUE(snack()->text().startsWith(QStringLiteral("Failed: "))) << snack()->text().toStdString();
    EXPECT_TRUE(snack()->styleSheet().contains(AppColors::danger.name()));
    EXPECT_TRUE(tile(QStringLiteral("USD"))->isCurrent());
    // Also once rebuilt: the unwritten code does not linger in the store.
    container->invalidate(currencyConfigProvider);
    // The read after the invalidation builds the configuration again from the store. If JPY had
    // stayed there in memory, it would show up here although the save had failed.
    EXPECT_EQ(currentCode(), QStringLiteral("USD"));
    EXPECT_EQ(preferences()->getString(QStringLiteral("selected_currency")), QStringLiteral("USD"));
    EXPECT_EQ(analytics.count(QStringLiteral("setting_changed")), 1);  // sent before the store
}

}  // namespace
}  // namespace quillet::test
