/*
 * Seeds two categories and three expenses, drives the category page through its tabs and dialogs
 * by sending events to the view model, and saves four PNG files for each language and theme. A
 * round builds its own database environment, container and page, while the category cache and the
 * application theme outlive it and are set again at the start of the next. The pictures are not
 * compared with anything; the checks cover loading and saving.
 */
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/category/presentation/category_management_view_model.h"
#include "features/category/presentation/desktop/category_management_body.h"
#include "features/category/presentation/desktop/category_management_page.h"
#include "features/category/presentation/widgets/income_category_management_view.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/database_test_env.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Renders the category page (expense tab, its add and delete dialogs, the
// income tab) in the three languages and both themes, so that a person can
// look at them under the build folder.
TEST(CategoryScreenshotTest, RendersThePageInEveryLanguageAndTheme) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/category"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        for (const bool dark : {false, true}) {
            test::ScopedLanguage scoped(language);
            test::DatabaseTestEnv env;
            // The cache outlives a round's database, so without this the page could show
            // categories kept from the round before.
            CategoryService::resetCacheForTesting();
            test::awaitTask(ExpenseDatabase::instance().database());
            Database& db = *ExpenseDatabase::instance().openDatabase();
            db.insert(QStringLiteral("categories"), Row{{"id", "c1"}, {"name", "Coffee & tea"}, {"emoji", "local_cafe"},
                                                        {"sortOrder", 0}, {"isDefault", 0}});
            db.insert(QStringLiteral("categories"),
                      Row{{"id", "c2"}, {"name", "A category name far too long for its row"}, {"emoji", "pets"},
                          {"sortOrder", 1}, {"isDefault", 0}});
            for (int i = 0; i < 3; ++i) {
                db.insert(QStringLiteral("expenses"),
                          Row{{"store", "s"}, {"amount", 1.0}, {"categoryId", "c1"}, {"date", qint64(i + 1)}});
            }
            ProviderContainer container;
            AppTheme::apply(*qApp, dark);
            const QString suffix = QStringLiteral("%1_%2").arg(QString::fromLatin1(code), dark ? "dark" : "light");
            // Pending events run first so that the dialog or tab just requested is laid out before
            // the grab. A failed ASSERT here leaves the lambda, not the test, so the later
            // pictures are still attempted.
            const auto save = [&](QWidget& widget, const QString& name) {
                QApplication::processEvents();
                ASSERT_TRUE(widget.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, suffix)));
            };
            CategoryManagementPage page(container);
            page.resize(900, 760);
            page.show();
            CategoryManagementViewModel* viewModel = page.body(false)->viewModel();
            // Null while the state is of another kind. The pointer leads into the current state,
            // so it is fetched anew after a send rather than kept.
            const auto loaded = [&] { return std::get_if<CategoryManagementLoaded>(&viewModel->state()); };
            ASSERT_TRUE(test::processEventsUntil([&] { return loaded() != nullptr; }));
            save(page, QStringLiteral("expense_tab"));
            viewModel->send(OpenAddDialog{});
            save(page, QStringLiteral("add_dialog"));
            viewModel->send(CloseAddDialog{});
            // The event takes a whole category from the synchronous cache, so this has to follow
            // the wait for the loaded state. c1 is the category that owns the three expenses.
            viewModel->send(OpenDeleteDialog{*CategoryService::getCategorySync(QStringLiteral("c1"))});
            ASSERT_TRUE(test::processEventsUntil([&] { return loaded() && loaded()->deleteInfo.has_value(); }));
            save(page, QStringLiteral("delete_dialog"));
            viewModel->send(CloseDeleteDialog{});
            page.selectTab(true);
            ASSERT_TRUE(test::processEventsUntil([&] { return page.body(true)->incomeView()->shown().has_value(); }));
            save(page, QStringLiteral("income_tab"));
            CategoryService::resetCacheForTesting();
        }
    }
    // The theme belongs to the application object, so the last dark round would otherwise carry
    // over into later tests of this process.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
