/*
 * Drives the whole main window in a test process against a ledger in a folder of the test's own.
 * SetUp opens the ledger so that a test can write rows first; openWindow then builds the provider
 * container and the window over it, and openTab and saveFromThePanel work that window with mouse
 * and key events. Both need openWindow to have run, because window is null before it. An ASSERT
 * inside a helper leaves only that helper, so the test itself goes on after the failure is
 * recorded.
 */
#pragma once

#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"
#include "platform/prefs/preferences.h"
#include "services/category_service.h"
#include "support/database_test_env.h"
#include "support/scripted_session_view_models.h"
#include "support/typed_text.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {

// The running application on a real ledger file, signed in and activated,
// as a user drives it: tabs by their sidebar buttons, expenses saved from
// the side panel, screenshots of what shows.
class MainWindowRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The category cache outlives a single test, so it is emptied here and again in TearDown;
        // otherwise a test could see the categories of another ledger.
        CategoryService::resetCacheForTesting();
        db = awaitTask(ExpenseDatabase::instance().database());
    }
    void TearDown() override {
        // A dialog that a failed test left open is rejected while the window behind it still
        // exists.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
        // The window was built on a reference to the container, so it has to go first.
        window.reset();
        container.reset();
        db.reset();
        CategoryService::resetCacheForTesting();
    }
    // Signed in and activated until `expiresAt`: the side panel opens without a gate.
    static std::shared_ptr<ScriptedSessionViewModel> activeSession(const QDateTime& expiresAt) {
        auto session = std::make_shared<ScriptedSessionViewModel>();
        auto entity = std::make_shared<DesktopSessionEntity>();
        entity->userId = QStringLiteral("road-user");
        entity->deviceId = QStringLiteral("road-device");
        entity->expiresAt = expiresAt;
        session->show(DesktopSessionUiState::active(entity));
        return session;
    }
    void openWindow(QSize size, const QDateTime& sessionExpiry) {
        // On a second call the old window must be destroyed while its container is still alive,
        // since the assignment to container below ends the old one. The ledger is left as it is,
        // so rows carry over to the new window.
        window.reset();
        std::vector<Override> overrides{
            sharedPreferencesProvider.overrideWithValue(
                std::make_shared<Preferences>(env.folder() + QStringLiteral("/preferences.json"))),
            desktopSessionViewModelProvider.overrideWithValue(activeSession(sessionExpiry))};
        // Copied, not moved, so the same extras serve the next openWindow too. They must be filled
        // in before the call.
        for (const Override& extra : extraOverrides) overrides.push_back(extra);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        window = std::make_unique<MainWindow>(*container);
        window->resize(size);
        window->show();
        ASSERT_TRUE(processEventsUntil([&] { return window->navigator() != nullptr; }));
    }
    void openTab(int index) {
        // The index counts from 0: the fourth sidebar button is 3.
        auto* tab = window->findChild<QWidget*>(QStringLiteral("desktop_nav_%1").arg(index));
        ASSERT_TRUE(tab);
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
    }
    // Ctrl+N, the amount, a store and the food category, then save.
    void saveFromThePanel(const QString& amount) {
        // With no focused widget the shortcut goes to the window itself, as keyClick needs a
        // target.
        QWidget* focus = window->focusWidget() ? window->focusWidget() : window.get();
        QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier);
        DesktopExpenseEntryScreen* entry = nullptr;
        // Waits for the categories as well as for the form, because findData below can only find
        // food in a filled list.
        ASSERT_TRUE(processEventsUntil([&] {
            QWidget* top = window->navigator()->topScreen();
            entry = top ? top->findChild<DesktopExpenseEntryScreen*>() : nullptr;
            const auto* form = entry ? std::get_if<ExpenseEntryReady>(&entry->state()) : nullptr;
            return form && !form->categories.isEmpty();
        }));
        typeText(entry->formPanel()->amountField(), amount);
        QTest::keyClicks(entry->formPanel()->storeField(), QStringLiteral("Road Bakery"));
        QComboBox* category = entry->formPanel()->categoryDropdown();
        // findData gives -1 when there is no food entry; the first category is taken then.
        const int food = category->findData(QStringLiteral("food"));
        category->setCurrentIndex(food < 0 ? 0 : food);
        // setCurrentIndex does not emit activated, which Qt sends for a user's choice only, so it
        // is emitted by hand.
        Q_EMIT category->activated(category->currentIndex());
        QTest::mouseClick(entry->findChild<QPushButton*>(QStringLiteral("desktop_expense_save_button")), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return window->navigator()->depth() == 1; }));
        // Destroys widgets waiting on deleteLater(), so that a later findChild does not meet a
        // closed screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Into screenshots/<folder>/<name> below the working folder, after a short settle.
    static void shoot(QWidget* widget, const QString& folder, const QString& name) {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("screenshots/") + folder);
        ASSERT_TRUE(QDir().mkpath(path));
        // The condition is never true, so this handles events until the time runs out.
        processEventsUntil([] { return false; }, 400);
        ASSERT_TRUE(widget->grab().toImage().save(path + QLatin1Char('/') + name)) << name.toStdString();
    }

    // Declared first and so destroyed last, after everything that uses its folder.
    DatabaseTestEnv env;
    // More state objects replaced in the window's container (a scripted shared-ledger access, say).
    std::vector<Override> extraOverrides;
    std::shared_ptr<Database> db;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<MainWindow> window;
};

}  // namespace quillet::test
