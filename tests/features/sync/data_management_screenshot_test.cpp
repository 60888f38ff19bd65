/*
 * Walks the real data management page through its import result dialog and both expense reset
 * questions, once per screenshot language, and saves an image at each stop. The result dialog is
 * fed a made-up result, while the reset questions are reached by clicking, so each shot depends on
 * the steps before it. The round ends by cancelling and tearing the window down before the next
 * language begins.
 */
#include "data_management_test_env.h"

#include "features/settings/presentation/desktop/import_result_dialog.h"
#include "features/spreadsheet/domain/import_result.h"
#include "support/database_test_env.h"
#include "support/painted_texts.h"

#include <QDir>

namespace quillet::test {
namespace {

using DataManagementScreenshotTest = DataManagementTest;

// The page, the result dialog and both reset questions in the three
// languages, under the build folder for a person to look at; no Korean
// outside the Korean shots.
TEST_F(DataManagementScreenshotTest, RendersThePageAndItsDialogs) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/data_management"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        openPage();
        const auto shoot = [&, code = code, language = language](const QString& name) {
            settle(10);
            // The condition never holds, so this simply runs the event loop for 400 ms; a blocking
            // sleep would stop the animations instead.
            processEventsUntil([] { return false; }, 400);  // the page's slide and the dialog's fade end
            EXPECT_TRUE(window->grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, QString::fromLatin1(code))));
            if (language != AppLanguage::Korean) EXPECT_EQ(koreanOutsideUserData(*window, {}), QStringList{}) << name.toStdString();
        };
        shoot(QStringLiteral("page"));

        const ImportResult result = ImportResult::success({QStringLiteral("Row 4: amount is missing")}, 10, 2,
                                                          {QStringLiteral("1 duplicate left out")}, {1, 2, 3, 4, 5, 6, 7, 8},
                                                          {QStringLiteral("i1"), QStringLiteral("i2")}, std::nullopt, 11);
        // Started without waiting, since the dialog has to be photographed and confirmed before
        // the test can look for the done flag.
        auto shown = startTask(ImportResultDialog::show(page, result));
        ASSERT_TRUE(shownOverlay(QStringLiteral("import_result_dialog")));
        shoot(QStringLiteral("result_dialog"));
        click(QStringLiteral("import_result_confirm"));
        ASSERT_TRUE(processEventsUntil([&] { return shown->done; }));

        click(QStringLiteral("data_reset_expenses"));
        ASSERT_TRUE(shownOverlay(QStringLiteral("expense_reset_dialog")));
        shoot(QStringLiteral("reset_dialog_1"));
        click(QStringLiteral("expense_reset_continue"));
        QWidget* second = shownOverlay(QStringLiteral("expense_reset_confirm_dialog"));
        ASSERT_TRUE(second);
        shoot(QStringLiteral("reset_dialog_2"));
        QTest::mouseClick(second->findChild<QPushButton*>(QStringLiteral("confirm_cancel")), Qt::LeftButton);
        settle();
        window.reset();
        // Objects passed to deleteLater() are destroyed here, while this round's language is still
        // in force, instead of lingering into the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace quillet::test
