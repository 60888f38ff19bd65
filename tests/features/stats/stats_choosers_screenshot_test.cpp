/*
 * Opens the cycle picker and the custom period dialog once per screenshot language, saves each as
 * a PNG and checks the text they paint. A scripted repository and a fixed clock supply the data,
 * so the pictures show the same dates on each run. The pictures themselves are not compared with
 * anything; the test fails on a file that can't be saved, a picker that stays loading, or stray
 * Korean.
 */
#include "features/budget/domain/budget_cycle_service.h"
#include "features/stats/presentation/cycle_picker_state.h"
#include "features/stats/presentation/widgets/custom_period_dialog.h"
#include "features/stats/presentation/widgets/cycle_picker_bottom_sheet.h"
#include "platform/clock/fake_clock.h"
#include "support/await_task.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "support/scripted_budget_repository.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The cycle picker (a history across a year end, the cycle in progress
// badged, an older one shown) and the custom period dialog in the three
// languages, under the build folder for a person to look at. In Japanese
// and English no Korean shows.
TEST(StatsChoosersScreenshotTest, RendersTheCyclePickerAndTheCustomPeriodDialogInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/stats"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
    auto budgets = std::make_shared<ScriptedBudgetRepository>();
    QList<BudgetCycle> cycles;
    // Goes from the oldest cycle to the current one, eight in all and one month apart. The list's
    // order matters below, where size() - 3 picks the cycle two before the newest.
    for (int back = 7; back >= 0; --back)
        cycles << BudgetCycleService::cycleContaining(QDate(2025, 4, 16).addMonths(-back).startOfDay(), 25);
    budgets->cycles = Success<QList<BudgetCycle>>{cycles};
    budgets->current = Success<std::optional<BudgetEntity>>{budgetStartingOn(25)};

    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        // Declared before the sheet and the dialog, so it is destroyed after them. A parent
        // destroyed first would delete its children, which live on the stack here.
        QWidget host;
        host.resize(900, 900);
        const auto save = [&](QWidget& widget, const QString& name) {
            // Lets queued layout and paint events run before the widget is grabbed.
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            ASSERT_TRUE(widget.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, QString::fromLatin1(code))));
            if (language != AppLanguage::Korean) EXPECT_EQ(koreanOutsideUserData(widget, {}), QStringList()) << name.toStdString() << code;
        };

        CyclePickerBottomSheet sheet(budgets, cycles.at(cycles.size() - 3).start, {}, &host);
        sheet.open();
        // The sheet gets its cycles asynchronously; a picture taken earlier would show the loading
        // state.
        ASSERT_TRUE(processEventsUntil([&] { return !sheet.state().loading(); }));
        save(sheet, QStringLiteral("cycle_picker_sheet"));
        sheet.reject();

        CustomPeriodDialog dialog(clock.now(), std::nullopt, std::nullopt, &host);
        dialog.open();
        save(dialog, QStringLiteral("custom_period_dialog"));
        dialog.reject();
    }
}

}  // namespace
}  // namespace quillet::test
