/*
 * Follows a new user through the payment method page: open it from the More tab, add three cards,
 * then edit, drag and delete. Input goes to the page's widgets, and after each change the test
 * waits until the payment_methods table holds the expected names, because a save may finish after
 * the click returns. App bundles the container, window and navigator, so building a second one
 * after the database restart plays the part of a restarted program. The clock, the database and
 * the category cache live outside App and belong to the test body.
 */
#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/main/presentation/desktop/desktop_scaffold.h"
#include "features/payment_method/presentation/desktop/payment_method_card_delegate.h"
#include "features/payment_method/presentation/desktop/payment_method_card_list.h"
#include "features/payment_method/presentation/desktop/payment_method_edit_sheet.h"
#include "features/payment_method/presentation/desktop/payment_method_management_screen.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "support/database_test_env.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "support/scripted_session_view_models.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;
using Part = PaymentMethodCardDelegate::Part;

// The page as a user reaches it: the More tab's item over the scaffold.
struct App {
    // The container comes first because the navigator is built on it. The overrides replace the
    // session, the preferences and the currency, so the run does not depend on the machine's own
    // values.
    App() {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            desktopSessionViewModelProvider.overrideWithValue(session),
            sharedPreferencesProvider.overrideWithValue(test::scratchPreferences()),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode("KRW"))});
        window = std::make_unique<QWidget>();
        navigator = new DesktopNavigator(*container, DesktopScreenRegistry().factory(), nullptr, window.get());
        navigator->go(QStringLiteral("/"));
        window->resize(1280, 800);
        // The navigator is sized by hand, as no layout here ties it to the window.
        navigator->resize(1280, 800);
        window->show();
        QApplication::processEvents();
    }
    // Returns null when the menu item is missing or the page does not come to the top in time, so
    // callers must check the result. The events processed after the tab switch give the tab's
    // content a chance to appear before the item is looked up.
    PaymentMethodManagementScreen* openFromMoreTab() {
        auto* scaffold = qobject_cast<DesktopScaffold*>(navigator->screenAt(0));
        scaffold->onTabSelected(5);
        QApplication::processEvents();
        auto* item = scaffold->tabContent(5)->findChild<QAbstractButton*>(QStringLiteral("more_menu_payment_method"));
        if (!item) return nullptr;
        item->click();
        processEventsUntil([&] { return dynamic_cast<PaymentMethodManagementScreen*>(navigator->topScreen()); });
        return dynamic_cast<PaymentMethodManagementScreen*>(navigator->topScreen());
    }

    std::shared_ptr<test::ScriptedSessionViewModel> session = std::make_shared<test::ScriptedSessionViewModel>();
    // Members are destroyed in reverse order, so the window goes before the container that its
    // navigator was built on.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    DesktopNavigator* navigator = nullptr;
};

template <typename T>
T* openDialog(QWidget* parent) {
    T* dialog = nullptr;
    // Being found is not enough: the dialog must also be visible, or the clicks and keys that
    // follow could reach it too early.
    processEventsUntil([&] {
        dialog = parent->findChild<T*>();
        return dialog && dialog->isVisible();
    });
    return dialog;
}

QStringList storedNames() {
    QStringList names;
    // Reads the table directly, not the page's state, so a match proves that the change was saved.
    // Rows with deleted_at set are left out, and the sort makes a comparison check the order as
    // well as the names.
    for (const Row& row : ExpenseDatabase::instance().openDatabase()->query(QStringLiteral(
             "SELECT name FROM payment_methods WHERE deleted_at IS NULL ORDER BY sort_order, created_at")))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

// The helper returns void because ASSERT_TRUE needs that; a failure ends only this helper, not the
// calling test. An empty typeChip leaves the type the sheet opened with.
void addThroughSheet(PaymentMethodManagementScreen* screen, QPushButton* button, const QString& name,
                     const QString& typeChip = QString()) {
    QTest::mouseClick(button, Qt::LeftButton);
    auto* sheet = openDialog<PaymentMethodEditSheet>(screen);
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("name_field")), name);
    if (!typeChip.isEmpty()) sheet->findChild<QPushButton*>(QStringLiteral("type_chip_") + typeChip)->click();
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("edit_sheet_save")), Qt::LeftButton);
    // The name must be new to the table, otherwise this wait would pass before the save is done.
    ASSERT_TRUE(processEventsUntil([&] { return storedNames().contains(name); })) << name.toStdString();
}

TEST(PaymentMethodEndToEndTest, ANewUserAddsEditsReordersAndDeletesCardsThatSurviveARestart) {
    test::ScopedLanguage english(AppLanguage::English);
    FakeClock clock{QDateTime(QDate(2025, 4, 10), QTime(9, 0))};
    Clock::install(&clock);
    test::DatabaseTestEnv env;
    // The category cache is reset before and after the test, so that nothing cached over one
    // database is used with another.
    CategoryService::resetCacheForTesting();
    test::awaitTask(ExpenseDatabase::instance().database());
    {
        App app;
        PaymentMethodManagementScreen* screen = app.openFromMoreTab();
        ASSERT_TRUE(screen);
        auto* emptyAdd = screen->findChild<QPushButton*>(QStringLiteral("payment_method_empty_add"));
        ASSERT_TRUE(processEventsUntil([&] { return emptyAdd->isVisible(); }));
        // While there are no cards, only the button of the empty page offers adding; the regular
        // one shows up after the first card is stored.
        EXPECT_FALSE(screen->addButton()->isVisible());

        addThroughSheet(screen, emptyAdd, QStringLiteral("Visa"));
        ASSERT_TRUE(processEventsUntil([&] { return screen->addButton()->isVisible(); }));
        addThroughSheet(screen, screen->addButton(), QStringLiteral("Cash"), QStringLiteral("cash"));
        addThroughSheet(screen, screen->addButton(), QStringLiteral("Bank"), QStringLiteral("account"));
        PaymentMethodCardList* list = screen->list();
        // The rows can be in the table before the list has reloaded, so the model is awaited too
        // before a card is addressed by its index.
        ASSERT_TRUE(processEventsUntil([&] { return list->model()->rowCount() == 3; }));

        // Edit the first card.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->partCentre(0, int(Part::edit)));
        auto* sheet = openDialog<PaymentMethodEditSheet>(screen);
        ASSERT_TRUE(sheet);
        auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("name_field"));
        EXPECT_EQ(name->text(), "Visa");
        name->setText(QStringLiteral("Visa Gold"));
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("edit_sheet_save")), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return storedNames() == QStringList{"Visa Gold", "Cash", "Bank"}; }));

        // Move the first card to the end by its handle.
        ASSERT_TRUE(processEventsUntil([&] { return list->cardDelegate()->handlesShown(); }));
        const QPoint handle = list->partCentre(0, int(Part::handle));
        const QRect last = list->visualRect(list->model()->index(2, 0));
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, handle);
        // The drop point is 4 pixels above the lower edge of the last card, so the dragged card
        // lands behind it: Visa Gold, Cash, Bank becomes Cash, Bank, Visa Gold. Both positions are
        // taken before the press, while the cards are at rest.
        QTest::mouseMove(list->viewport(), QPoint(handle.x(), last.bottom() - 4));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(handle.x(), last.bottom() - 4));
        ASSERT_TRUE(processEventsUntil([&] { return storedNames() == QStringList{"Cash", "Bank", "Visa Gold"}; }))
            << storedNames().join(',').toStdString();

        // Delete "Bank" (now the second card) after the question.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->partCentre(1, int(Part::remove)));
        auto* question = openDialog<DeleteConfirmDialog>(screen);
        ASSERT_TRUE(question);
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("delete_confirm_delete")), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return storedNames() == QStringList{"Cash", "Visa Gold"}; }));
    }
    // A restart shows the same cards in the same order.
    env.restart();
    {
        App app;
        PaymentMethodManagementScreen* screen = app.openFromMoreTab();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(processEventsUntil([&] { return screen->list()->model()->rowCount() == 2; }));
        EXPECT_EQ(screen->list()->model()->index(0, 0).data().toString(), "Cash");
        EXPECT_EQ(screen->list()->model()->index(1, 0).data().toString(), "Visa Gold");
    }
    CategoryService::resetCacheForTesting();
    // The installed clock is a local variable of this test, so it must be taken out before it goes
    // out of scope.
    Clock::install(nullptr);
}

}  // namespace
}  // namespace quillet
