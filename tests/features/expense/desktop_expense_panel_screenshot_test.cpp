/*
 * Renders three states of the desktop expense panel to PNG files, once per screenshot language.
 * The model reply, the stored instalment and the receipt image are prepared once and shared by the
 * passes. Each pass drops the receipt on a new entry, saves the preview, opens the instalment
 * picker over it, then closes both and opens the stored instalment. The checks cover reaching each
 * state and writing its file, not how it looks.
 */
#include "desktop_entry_panel_test_env.h"

#include "features/expense/presentation/expense_entry_view_model.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace expense_entry;

// The widened panel with a read receipt, the locked ledger chip of a stored
// instalment and the instalment picker, in each language, for a person to
// look at under the build folder.
TEST_F(DesktopEntryPanelTest, ScreenshotsOfThePreviewTheLockedLedgerAndTheInstalmentPicker) {
    // The folder hangs off the working directory. mkpath also succeeds when it already exists, so
    // a new run replaces the earlier pictures.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/expense_panel_two"));
    ASSERT_TRUE(QDir().mkpath(folder));
    AppTheme::apply(*qApp, false);
    proxy->addModelRule(QString(), QStringLiteral(R"([{"store":"Cafe Drop","amount":4800,"category":"식비","date":"2026-03-11","time":"08:40"}])"));
    const qint64 series = storedExpense(QStringLiteral("TV"), 100000, QDateTime(QDate(2026, 3, 10), QTime(9, 0)),
                                        Row{{QStringLiteral("is_installment"), 1}, {QStringLiteral("installment_months"), 6},
                                            {QStringLiteral("installment_current"), 2}, {QStringLiteral("installment_group_id"), QStringLiteral("grp")}});
    QImage receipt(300, 480, QImage::Format_RGB32);
    receipt.fill(QColor(250, 250, 245));
    // Draws 24 dark lines one pixel high, from y = 30 to y = 444 in steps of 18, so the blank page
    // looks like printed text.
    for (int y = 30; y < 450; y += 18) for (int x = 30; x < 270; ++x) receipt.setPixel(x, y, qRgb(60, 60, 60));
    const QString image = env.folder() + QStringLiteral("/receipt.PNG");
    ASSERT_TRUE(receipt.save(image, "PNG"));
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        const QString lang = QString::fromLatin1(code);
        DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
        ASSERT_TRUE(screen);
        drop(screen, {image});
        // Both conditions matter: the path is set when a receipt has been read, and a failed
        // analysis would leave it empty.
        ASSERT_TRUE(processEventsUntil([&] { return screen->droppedImagePath().has_value() && !screen->isAnalyzing(); }, 3000));
        auto* overlay = qobject_cast<DesktopExpenseOverlay*>(navigator->topScreen());
        // A grab during the animation would show the panel at a width between narrow and wide.
        processEventsUntil([&] { return !overlay->isAnimatingWidth(); });
        settle();
        ASSERT_TRUE(window.grab().toImage().save(folder + QStringLiteral("/preview_") + lang + QStringLiteral(".png")));

        QTest::mouseClick(screen->formPanel()->installmentChip(), Qt::LeftButton);
        ExpenseEntryDialogFrame* picker = dialog(QStringLiteral("installmentPickerDialog"));
        ASSERT_TRUE(picker);
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("installment_choice_3")), Qt::LeftButton);
        settle();
        ASSERT_TRUE(picker->grab().toImage().save(folder + QStringLiteral("/installment_picker_") + lang + QStringLiteral(".png")));
        // Rejecting closes the picker without confirming the choice of 3, which was clicked only
        // to show it selected.
        static_cast<QDialog*>(picker)->reject();
        settle();
        navigator->pop();
        settle();

        screen = open(QStringLiteral("/expense/%1").arg(series));
        // The locked chip appears once the stored expense has loaded, so it serves as the sign
        // that the picture can be taken.
        ASSERT_TRUE(processEventsUntil([&] {
            return screen->findChild<QWidget*>(QStringLiteral("desktop_expense_ledger_chip_locked")) != nullptr;
        }));
        settle();
        ASSERT_TRUE(window.grab().toImage().save(folder + QStringLiteral("/locked_ledger_") + lang + QStringLiteral(".png")));
        navigator->pop();
        settle();
    }
}

}  // namespace
}  // namespace quillet::test
