/*
 * Drives the data management page of the desktop window from its buttons to the local database and
 * the development backend. Imports, exports, the template, the reset and a manual synchronisation
 * are started by clicks, and their outcome is read from dialogs, the snack message, the status
 * banner, analytics and table counts. An operation ends with operationFinished, so a test makes
 * its spy before the click that starts the operation. Several tests hold a push back or block the
 * database to prove that import, undo and synchronisation take turns.
 */
#include "data_management_test_env.h"

#include "base/fire_and_forget.h"
#include "core/database/app_database_config.h"
#include "features/spreadsheet/domain/export_localized_strings.h"
#include "features/spreadsheet/domain/import_localized_strings.h"
#include "features/spreadsheet/presentation/desktop/smart_import_preview_screen.h"
#include "l10n/app_localizations.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

namespace quillet::test {
namespace {

using devbackend::FaultKind;
using devbackend::FaultRule;

// Together with the income below these make three rows, the number the undo messages report.
const QList<QStringList> kTwoExpenses{{"2025-03-01", "12000", "식비", "Mart", ""}, {"2025-03-02", "3500", "카페", "Cafe", ""}};
const QList<QStringList> kOneIncome{{"2025-03-03", "50000", "급여", "Work", ""}};

TEST_F(DataManagementTest, TheMoreTabsDataItemOpensThePage) {
    openPage();
    navigator->popToRoot();
    navigator->push(QStringLiteral("/settings"));  // selects the More tab
    // The depth stays at 1 because the location selects a tab and does not stack a page.
    ASSERT_TRUE(processEventsUntil([&] { return navigator->depth() == 1; }));
    QAbstractButton* item = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        item = window->findChild<QAbstractButton*>(QStringLiteral("more_menu_data"));
        return item && item->isVisible();
    }));
    item->click();
    ASSERT_TRUE(processEventsUntil([&] { return dynamic_cast<DesktopDataManagementScreen*>(navigator->topScreen()); }));
    EXPECT_EQ(navigator->currentLocation(), QStringLiteral("/settings/data"));
    const auto taps = analytics.named(QStringLiteral("more_menu_tapped"));
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0]["menu_item"], "data");
}

TEST_F(DataManagementTest, ImportRoadsEndInTheirDialogsAndLeaveNoBanner) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    const ImportLocalizedStrings strings = buildImportLocalizedStrings(AppLocalizations::current(), {}, {});
    struct Case {
        const char* name;
        QByteArray file;  // empty: no file chosen
        QString wantSnack;
        QString wantOverlay;
    };
    const Case cases[] = {
        {"no file chosen", {}, {}, {}},
        {"too many rows", bankExport(5001), strings.importErrorTooManyRows(5000), {}},
        {"not a workbook", "plain text, not a workbook", {}, QStringLiteral("data_unrecognised_dialog")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty answer is what the file dialog gives when the user cancels it.
        dialogs->openAnswer = c.file.isEmpty() ? QString() : writeFile(QString::fromUtf8(c.name) + QStringLiteral(".xlsx"), c.file);
        // The label of the previous case would otherwise still be read by snack(), and the last
        // case expects no message at all.
        if (auto* previous = window->findChild<QLabel*>(QStringLiteral("snack_message"))) previous->hide();
        // Made anew for each case, so the count starts at 0 and an earlier operation cannot
        // satisfy the wait.
        QSignalSpy finished(page, &DesktopDataManagementScreen::operationFinished);
        click(QStringLiteral("data_import_excel"));
        if (!c.wantOverlay.isEmpty()) {
            QWidget* overlay = shownOverlay(c.wantOverlay);
            ASSERT_TRUE(overlay);
            EXPECT_EQ(labelTexts(overlay, QStringLiteral("data_unrecognised_title")), QStringList{"This file couldn't be recognized"});
            QTest::mouseClick(overlay->findChild<QPushButton*>(QStringLiteral("data_unrecognised_ok")), Qt::LeftButton);
        }
        ASSERT_TRUE(processEventsUntil([&] { return finished.count() > 0; }, 20000));
        settle();
        EXPECT_EQ(dialogs->openExtensions, (QStringList{"xls", "xlsx"}));
        EXPECT_FALSE(bannerShown());
        EXPECT_FALSE(page->isProcessing());
        EXPECT_EQ(snack(), c.wantSnack);
        // A timeout of 0 looks once without waiting, as no dialog is expected.
        EXPECT_FALSE(shownOverlay(QStringLiteral("import_result_dialog"), 0));
    }
    // None of the three cases got as far as an import, so none may be logged as one.
    EXPECT_EQ(analytics.count(QStringLiteral("import_data")), 0);
}

TEST_F(DataManagementTest, TheTemplateLandsAtTheChosenPath) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    // Differs from the suggested name, so finding the file here shows that the user's choice
    // decides the path.
    dialogs->saveAnswer = folder.file(QStringLiteral("mine.xlsx"));
    clickAndWait(QStringLiteral("data_download_template"));
    EXPECT_EQ(dialogs->savedName, QStringLiteral("davivirevur_udoredor.xlsx"));
    EXPECT_EQ(dialogs->saveExtensions, QStringList{"xlsx"});
    // An xlsx workbook is a ZIP archive, and those begin with the letters PK.
    EXPECT_TRUE(bytesOf(dialogs->saveAnswer).startsWith("PK"));
    EXPECT_EQ(snack(), QStringLiteral("Template saved"));
    EXPECT_FALSE(bannerShown());
}

TEST_F(DataManagementTest, ATemplateFileGoesStraightToTheResultAndUndoRemovesExactlyItsRows) {
    ScopedLanguage english(AppLanguage::English);
    // A row of the user's own that the undo must keep.
    db->execute(QStringLiteral("INSERT INTO expenses (amount, categoryId, date, store, created_at, updated_at, is_dirty) "
                               "VALUES (777, 'other', 1740787200000, 'Kept', '2025-03-01T00:00:00.000', '2025-03-01T00:00:00.000', 1)"));
    openPage();
    // The import stays one operation until its result dialog is answered, so this spy, made before
    // it, first fires after the undo.
    QSignalSpy finished(page, &DesktopDataManagementScreen::operationFinished);
    QWidget* result = importToResultDialog(templateWorkbook(kTwoExpenses, kOneIncome));
    ASSERT_TRUE(result);
    // The app's own template needs no column analysis, so the preview must be skipped.
    EXPECT_FALSE(dynamic_cast<SmartImportPreviewScreen*>(navigator->topScreen()));
    EXPECT_EQ(labelTexts(result, QStringLiteral("import_result_title")), QStringList{"Import complete"});
    EXPECT_EQ(labelTexts(result, QStringLiteral("import_result_split")), QStringList{"Expenses 2 · Income 1"});
    EXPECT_FALSE(bannerShown());
    const auto imports = analytics.named(QStringLiteral("import_data"));
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0]["format"], "xls");
    EXPECT_EQ(imports[0]["success"], true);
    EXPECT_EQ(imports[0]["error_count"], 0);
    // Two imported expenses and the user's own.
    ASSERT_EQ(localCount(QStringLiteral("expenses")), 3);
    ASSERT_EQ(localCount(QStringLiteral("incomes")), 1);

    const int versionBefore = container->read(expenseDataVersionProvider);
    // A synchronisation asks for the session on its way, so a higher count afterwards shows that
    // one ran.
    const int sessionChecks = requests("GET", QStringLiteral("/rest/v1/desktop_sessions"));
    QTest::mouseClick(result->findChild<QPushButton*>(QStringLiteral("import_result_undo")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return finished.count() > 0; }, 20000));
    // Joins the stores of the remaining rows, so one plain name proves both that the row survived
    // and that it is alone.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT group_concat(store) FROM expenses")).toString(), QStringLiteral("Kept"));
    EXPECT_EQ(localCount(QStringLiteral("incomes")), 0);
    EXPECT_EQ(snack(), QStringLiteral("Reverted 3 imported items"));
    EXPECT_GT(container->read(expenseDataVersionProvider), versionBefore);
    waitForSyncIdle();
    EXPECT_GT(requests("GET", QStringLiteral("/rest/v1/desktop_sessions")), sessionChecks);  // a synchronisation ran
    EXPECT_EQ(liveCloudRows(QStringLiteral("sync_incomes")), 0);
    EXPECT_EQ(liveCloudRows(QStringLiteral("sync_expenses")), 1);  // only the user's own row
}

TEST_F(DataManagementTest, ConfirmStartsTheSynchronisationThatSendsTheNewRows) {
    openPage();
    QWidget* result = importToResultDialog(templateWorkbook(kTwoExpenses, kOneIncome));
    ASSERT_TRUE(result);
    const int versionBefore = container->read(expenseDataVersionProvider);
    QTest::mouseClick(result->findChild<QPushButton*>(QStringLiteral("import_result_confirm")), Qt::LeftButton);
    // Waits for the start first: the synchronisation begins some time after the click, and an idle
    // check made too early would pass before anything was sent.
    ASSERT_TRUE(processEventsUntil([&] { return sync().status() == SyncStatus::syncing; }));
    waitForSyncIdle();
    EXPECT_GT(container->read(expenseDataVersionProvider), versionBefore);
    EXPECT_EQ(liveCloudRows(QStringLiteral("sync_expenses")), 2);
    EXPECT_EQ(liveCloudRows(QStringLiteral("sync_incomes")), 1);
}

// An undo while a synchronisation is pushing the imported rows: without
// waiting, the rows deleted here would land on the backend afterwards with
// no deletion queued, and come back.
TEST_F(DataManagementTest, AnUndoDuringAPushWaitsForItAndTheRowsDoNotComeBack) {
    openPage();
    QSignalSpy finished(page, &DesktopDataManagementScreen::operationFinished);
    QWidget* result = importToResultDialog(templateWorkbook(kTwoExpenses, kOneIncome));
    ASSERT_TRUE(result);

    // Returns the id of the injected fault, needed to take it away again afterwards.
    const int held = startASyncHeldInItsPush();
    ASSERT_EQ(sync().status(), SyncStatus::syncing);

    QTest::mouseClick(result->findChild<QPushButton*>(QStringLiteral("import_result_undo")), Qt::LeftButton);
    // Gives a wrongly eager undo the chance to delete before the count below is taken.
    settle();
    // Held off while the push is on the wire.
    EXPECT_EQ(localCount(QStringLiteral("expenses")), 2);
    EXPECT_TRUE(page->isProcessing());
    // The held push goes through by itself after its delay; only then may the undo delete and
    // finish.
    ASSERT_TRUE(processEventsUntil([&] { return finished.count() > 0; }, 20000));
    backend().faults().remove(held);
    EXPECT_EQ(localCount(QStringLiteral("expenses")), 0);
    EXPECT_EQ(snack(), QStringLiteral("Reverted 3 imported items"));

    waitForSyncIdle();  // the synchronisation the undo started
    // One more round would send any deletion still queued, so rows that are live on the backend
    // after it would have come back for good.
    const Result<SyncResult> next = await(sync().syncNow());
    ASSERT_TRUE(next.isSuccess()) << next.message().toStdString();
    EXPECT_EQ(liveCloudRows(QStringLiteral("sync_expenses")), 0);
    EXPECT_EQ(liveCloudRows(QStringLiteral("sync_incomes")), 0);
    // A full pull is the other way back: it would restore locally whatever the backend still held
    // as live.
    const Result<SyncResult> pulled = await(sync().fullPull());
    ASSERT_TRUE(pulled.isSuccess()) << pulled.message().toStdString();
    // Deleted rows may exist with deleted_at set, so only live ones are counted.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE deleted_at IS NULL")).toInt(), 0);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM incomes WHERE deleted_at IS NULL")).toInt(), 0);
}

// The import hands the event loop back between its chunks: a synchronisation
// running then could pull rows under the ids it has looked up. It waits for a
// running one and saves after it.
TEST_F(DataManagementTest, AnImportDuringAPushSavesAfterIt) {
    // The dirty row gives the synchronisation something to push, and is the one row the count
    // below starts from.
    db->execute(QStringLiteral("INSERT INTO expenses (amount, categoryId, date, store, created_at, updated_at, is_dirty) "
                               "VALUES (777, 'other', 1740787200000, 'Kept', '2025-03-01T00:00:00.000', '2025-03-01T00:00:00.000', 1)"));
    openPage();
    const int held = startASyncHeldInItsPush();
    ASSERT_EQ(sync().status(), SyncStatus::syncing);

    dialogs->openAnswer = writeFile(QStringLiteral("filled.xlsx"), templateWorkbook(kTwoExpenses, kOneIncome));
    click(QStringLiteral("data_import_excel"));
    // Long enough for the decode and the saving of three rows; the saving
    // waits for the push, held for 1.5 s.
    QTest::qWait(800);
    // Still the one row from before: the import has not written yet.
    EXPECT_EQ(localCount(QStringLiteral("expenses")), 1);
    EXPECT_TRUE(page->isProcessing());
    QWidget* result = shownOverlay(QStringLiteral("import_result_dialog"));
    backend().faults().remove(held);
    ASSERT_TRUE(result);
    // The row from before and the two imported expenses.
    EXPECT_EQ(localCount(QStringLiteral("expenses")), 3);
    EXPECT_EQ(localCount(QStringLiteral("incomes")), 1);
}

// The undo's deletion runs on a worker thread: a synchronisation asked for
// meanwhile would push the rows it is deleting, so none may start until it
// has finished.
TEST_F(DataManagementTest, NoSynchronisationStartsWhileAHoldIsKept) {
    openPage();
    // The hold lasts as long as this pointer is kept; the reset below gives it up.
    std::shared_ptr<void> hold = await(sync().holdWhenIdle());
    ASSERT_TRUE(hold);
    const Result<SyncResult> refused = await(sync().syncNow());
    ASSERT_TRUE(refused.isFailure());
    // A hold looks to callers like a running synchronisation and gives the same answer.
    EXPECT_EQ(refused.message(), SyncService::kInProgress);
    hold.reset();
    const Result<SyncResult> ran = await(sync().syncNow());
    EXPECT_TRUE(ran.isSuccess()) << ran.message().toStdString();
}

// The undo deletes on a connection of its own while the window's connection
// may be writing: it waits for the lock instead of failing. A deferred
// transaction read the schema first and then could not become a write
// while the other connection wrote, whatever the busy wait.
TEST_F(DataManagementTest, TheUndoWaitsOutAWriteOfTheWindowsConnection) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    QWidget* result = importToResultDialog(templateWorkbook(kTwoExpenses, kOneIncome));
    ASSERT_TRUE(result);
    // Far longer than the 300 ms the lock is held below, so the undo has time to wait. The setting
    // is static, which is why it is put back right after the undo.
    AppDatabaseConfig::setBusyTimeoutMs(5000);
    // IMMEDIATE takes the write lock at once instead of at the first write, so the undo is sure to
    // find it taken.
    db->exec(QStringLiteral("BEGIN IMMEDIATE"));
    db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date) VALUES ('Typed meanwhile', 1, 'food', 0)"));
    // Fires from the event loop while undoAndWait() runs it, so the commit arrives in the middle
    // of the undo.
    QTimer::singleShot(300, [this] { db->exec(QStringLiteral("COMMIT")); });
    ASSERT_TRUE(undoAndWait(result));
    AppDatabaseConfig::setBusyTimeoutMs(AppDatabaseConfig::kDefaultBusyTimeoutMs);
    EXPECT_EQ(snack(), QStringLiteral("Reverted 3 imported items"));
    // The row typed meanwhile stays; the two imported ones are gone.
    EXPECT_EQ(localCount(QStringLiteral("expenses")), 1);
    EXPECT_EQ(localCount(QStringLiteral("incomes")), 0);
    // One queued deletion for each removed row, two expenses and one income.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM pending_deletes")).toInt(), 3);
}

// A failing undo used to report "Reverted 0 imported items" and keep half of
// the rows: it now deletes nothing and says it failed.
TEST_F(DataManagementTest, AFailingUndoKeepsEveryRowAndSaysSo) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    QWidget* result = importToResultDialog(templateWorkbook(kTwoExpenses, kOneIncome));
    ASSERT_TRUE(result);
    // Makes any deletion from expenses fail, with a text that can be recognised in the message
    // below.
    db->exec(QStringLiteral("CREATE TRIGGER held_expenses BEFORE DELETE ON expenses BEGIN SELECT RAISE(ABORT, 'held'); END"));
    ASSERT_TRUE(undoAndWait(result));
    EXPECT_EQ(localCount(QStringLiteral("expenses")), 2);
    // The income has no trigger of its own, so it would be missing if the undo were not undone as
    // a whole.
    EXPECT_EQ(localCount(QStringLiteral("incomes")), 1);
    // A deletion queued for a row that stayed would remove its backend copy at the next
    // synchronisation.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM pending_deletes")).toInt(), 0);
    EXPECT_TRUE(snack().contains(QStringLiteral("held"))) << snack().toStdString();
    EXPECT_FALSE(snack().startsWith(QStringLiteral("Reverted")));
    EXPECT_FALSE(page->isProcessing());
}

TEST_F(DataManagementTest, AnotherAppsExportGoesThroughThePreviewAndClosingItClearsTheBanner) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    dialogs->openAnswer = writeFile(QStringLiteral("bank.xlsx"), bankExport(3));
    QSignalSpy finished(page, &DesktopDataManagementScreen::operationFinished);
    click(QStringLiteral("data_import_excel"));
    SmartImportPreviewScreen* preview = nullptr;
    // The preview opens only after the workbook has been decoded and analysed, hence the long
    // limit.
    ASSERT_TRUE(processEventsUntil(
        [&] {
            preview = dynamic_cast<SmartImportPreviewScreen*>(navigator->topScreen());
            return preview != nullptr;
        },
        20000));
    // The page below the preview still shows its analysis status, which is what closing the
    // preview has to clear.
    EXPECT_EQ(page->statusMessage(), QStringLiteral("Analyzing your data"));
    auto* cancel = preview->findChild<QPushButton*>(QStringLiteral("smartImportCancel"));
    // The button is found before it can be used, and a click on a disabled one would do nothing.
    ASSERT_TRUE(processEventsUntil([&] { return cancel->isVisible() && cancel->isEnabled(); }));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return finished.count() > 0; }));
    settle();
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(page->isProcessing());
    EXPECT_FALSE(shownOverlay(QStringLiteral("import_result_dialog"), 0));
    // Cancelling in the preview comes before any saving, so no row may be left.
    EXPECT_EQ(localCount(QStringLiteral("expenses")), 0);
}

TEST_F(DataManagementTest, AiRefusalsDuringTheAnalysisOpenTheirDialogs) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    dialogs->openAnswer = writeFile(QStringLiteral("bank.xlsx"), bankExport(3));

    // The daily count has reached its limit (5 of 5) while the monthly one has not (10 of 30), so
    // the dialog has to report the daily limit.
    proxy->queueError(429, QStringLiteral("RATE_LIMIT_EXCEEDED"), QStringLiteral("limit"),
                      Json{{"rate_limit", Json{{"is_daily_exceeded", true}, {"daily_count", 5}, {"daily_limit", 5},
                                               {"monthly_count", 10}, {"monthly_limit", 30}}}});
    QSignalSpy finished(page, &DesktopDataManagementScreen::operationFinished);
    click(QStringLiteral("data_import_excel"));
    QWidget* limit = shownOverlay(QStringLiteral("rateLimitDialog"));
    ASSERT_TRUE(limit);
    EXPECT_FALSE(bannerShown());
    QTest::mouseClick(limit->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return finished.count() > 0; }));
    const auto shown = analytics.named(QStringLiteral("ad_limit_dialog_shown"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["limit_type"], "daily");
    EXPECT_EQ(shown[0]["source"], "smart_import_desktop");
    const auto closed = analytics.named(QStringLiteral("ad_limit_dialog_action"));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]["action"], "close");
    EXPECT_EQ(closed[0]["limit_type"], "daily");

    // The client tries a busy proxy three times.
    for (int attempt = 0; attempt < 3; ++attempt) proxy->queueError(503, QStringLiteral("AI_SERVER_BUSY"));
    // The chosen file is still set as the dialog's answer, so the same import runs again.
    click(QStringLiteral("data_import_excel"));
    QWidget* busy = shownOverlay(QStringLiteral("aiServerBusyDialog"));
    ASSERT_TRUE(busy);
    EXPECT_FALSE(bannerShown());
    QTest::mouseClick(busy->findChild<QPushButton*>(QStringLiteral("proceedButton")), Qt::LeftButton);
    // The spy has been counting since the first refusal, so the second operation brings it to 2.
    ASSERT_TRUE(processEventsUntil([&] { return finished.count() > 1; }));
    EXPECT_EQ(analytics.count(QStringLiteral("import_data")), 0);
}

TEST_F(DataManagementTest, ExportNeedsDataAndWritesTheChosenFile) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    dialogs->saveAnswer = folder.file(QStringLiteral("export.xlsx"));
    clickAndWait(QStringLiteral("data_export_excel"));
    const ExportLocalizedStrings texts = buildExportLocalizedStrings(*AppLocalizations::current());
    EXPECT_EQ(snack(), QStringLiteral("Export failed: ") + texts.exportErrorNoData);
    // The path was ready to use, so a missing file shows that the export stopped before writing.
    EXPECT_FALSE(QFile::exists(dialogs->saveAnswer));
    EXPECT_EQ(analytics.count(QStringLiteral("export_data")), 0);

    db->execute(QStringLiteral("INSERT INTO expenses (amount, categoryId, date, store, created_at, updated_at) "
                               "VALUES (1200, 'other', 1740787200000, 'Mart', '2025-03-01T00:00:00.000', '2025-03-01T00:00:00.000')"));
    // The same page exports now: the data is read at each export and not kept from the failed one.
    clickAndWait(QStringLiteral("data_export_excel"));
    EXPECT_EQ(dialogs->savedName, QStringLiteral("expense_export.xlsx"));
    EXPECT_TRUE(bytesOf(dialogs->saveAnswer).startsWith("PK"));
    EXPECT_EQ(snack(), QStringLiteral("Export complete"));
    const auto exports = analytics.named(QStringLiteral("export_data"));
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0]["format"], "xls");
}

// Cancel gives the page back at once; the export running on meanwhile ends
// without a save dialog, so nothing is written, and the next export works.
TEST_F(DataManagementTest, ACancelledExportWritesNoFileAndFreesThePage) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    db->execute(QStringLiteral("INSERT INTO expenses (amount, categoryId, date, store, created_at, updated_at) "
                               "VALUES (1200, 'other', 1740787200000, 'Mart', '2025-03-01T00:00:00.000', '2025-03-01T00:00:00.000')"));
    dialogs->saveAnswer = folder.file(QStringLiteral("cancelled.xlsx"));
    QSignalSpy finished(page, &DesktopDataManagementScreen::operationFinished);
    click(QStringLiteral("data_export_excel"));
    ASSERT_TRUE(page->isProcessing());
    click(QStringLiteral("data_status_cancel"));
    // Checked without running a wait in between, because cancelling has to free the page at once
    // and not when the worker ends.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(page->isProcessing());
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(snack(), QStringLiteral("Export cancelled"));

    clickAndWait(QStringLiteral("data_export_excel"));
    // Both exports' workers have ended and their answers have been taken.
    QThreadPool::globalInstance()->waitForDone();
    // The workers hand their answers to the event loop, so it has to run before the counts below
    // are final.
    settle();
    // Two exports were started, but only the second came as far as asking for a path.
    EXPECT_EQ(dialogs->saveCalls, 1);
    EXPECT_EQ(snack(), QStringLiteral("Export complete"));
    EXPECT_TRUE(bytesOf(dialogs->saveAnswer).startsWith("PK"));
    // One for the cancel and one for the second export; the cancelled export, ending late, must
    // not report again.
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(analytics.count(QStringLiteral("export_data")), 1);
}

TEST_F(DataManagementTest, TheResetEmptiesTheExpenseDataHereOnly) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    QWidget* result = importToResultDialog(templateWorkbook(kTwoExpenses, kOneIncome));
    ASSERT_TRUE(result);
    QTest::mouseClick(result->findChild<QPushButton*>(QStringLiteral("import_result_confirm")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return sync().status() == SyncStatus::syncing; }));
    waitForSyncIdle();
    ASSERT_EQ(liveCloudRows(QStringLiteral("sync_expenses")), 2);
    // Fills a second table that the reset covers, so its count of 0 afterwards means something.
    db->execute(QStringLiteral("INSERT INTO no_spend_days (date, daily_budget_saved) VALUES (1741100400000, 10000)"));
    const int categories = localCount(QStringLiteral("categories"));
    const int budgets = localCount(QStringLiteral("budgets"));
    // Baselines for what the reset must leave alone, and for the version that has to rise so that
    // other screens reload.
    const int versionBefore = container->read(expenseDataVersionProvider);

    // Cancel on the first question changes nothing.
    click(QStringLiteral("data_reset_expenses"));
    QWidget* first = shownOverlay(QStringLiteral("expense_reset_dialog"));
    ASSERT_TRUE(first);
    QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("expense_reset_cancel")), Qt::LeftButton);
    settle();
    EXPECT_EQ(localCount(QStringLiteral("expenses")), 2);

    // Made after the cancelled attempt, so it counts the confirmed reset alone.
    QSignalSpy finished(page, &DesktopDataManagementScreen::operationFinished);
    click(QStringLiteral("data_reset_expenses"));
    first = shownOverlay(QStringLiteral("expense_reset_dialog"));
    ASSERT_TRUE(first);
    EXPECT_EQ(labelTexts(first, QStringLiteral("expense_reset_item")),
              (QStringList{"• Expense records", "• No-spend records", "• Monthly history"}));
    EXPECT_EQ(labelTexts(first, QStringLiteral("expense_reset_warning")), QStringList{"\u26A0\uFE0F This action cannot be undone!"});
    QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("expense_reset_continue")), Qt::LeftButton);
    // The first answer only leads to a second question; nothing is deleted until that one is
    // accepted too.
    QWidget* second = shownOverlay(QStringLiteral("expense_reset_confirm_dialog"));
    ASSERT_TRUE(second);
    QTest::mouseClick(second->findChild<QPushButton*>(QStringLiteral("confirm_accept")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return finished.count() > 0; }));

    for (const char* table : {"expenses", "no_spend_days", "monthly_budget_history", "streak_history", "user_stats"})
        EXPECT_EQ(localCount(QString::fromUtf8(table)), 0) << table;
    // Incomes are not among the items the dialog lists, so the imported one stays.
    EXPECT_EQ(localCount(QStringLiteral("incomes")), 1);
    EXPECT_EQ(localCount(QStringLiteral("categories")), categories);
    EXPECT_EQ(localCount(QStringLiteral("budgets")), budgets);
    // An empty queue keeps the reset local: queued deletions would reach the backend with the next
    // synchronisation.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM pending_deletes")).toInt(), 0);
    EXPECT_EQ(snack(), QStringLiteral("Expense data has been reset"));
    EXPECT_GT(container->read(expenseDataVersionProvider), versionBefore);
    settle();
    EXPECT_EQ(liveCloudRows(QStringLiteral("sync_expenses")), 2);  // the backend keeps them
}

// The reset runs on its own connection in a worker thread: a statement that
// fails there reaches the page as the reset-failed snack, and what the
// statements before it emptied stays empty (there is no transaction).
TEST_F(DataManagementTest, AFailingResetSaysSo) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date) VALUES ('Mart', 1, 'food', 0)"));
    db->execute(QStringLiteral("INSERT INTO no_spend_days (date, daily_budget_saved) VALUES (1741100400000, 10000)"));
    // Blocks the no-spend table while expenses can still be emptied, so the reset fails partway.
    db->exec(QStringLiteral("CREATE TRIGGER held_days BEFORE DELETE ON no_spend_days BEGIN SELECT RAISE(ABORT, 'held'); END"));
    QSignalSpy finished(page, &DesktopDataManagementScreen::operationFinished);
    click(QStringLiteral("data_reset_expenses"));
    QWidget* first = shownOverlay(QStringLiteral("expense_reset_dialog"));
    ASSERT_TRUE(first);
    QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("expense_reset_continue")), Qt::LeftButton);
    QWidget* second = shownOverlay(QStringLiteral("expense_reset_confirm_dialog"));
    ASSERT_TRUE(second);
    QTest::mouseClick(second->findChild<QPushButton*>(QStringLiteral("confirm_accept")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(localCount(QStringLiteral("expenses")), 0);
    // The trigger aborted this deletion, whereas the expenses were emptied by a statement before
    // it.
    EXPECT_EQ(localCount(QStringLiteral("no_spend_days")), 1);
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Reset failed: "))) << snack().toStdString();
    EXPECT_TRUE(snack().contains(QStringLiteral("held"))) << snack().toStdString();
    EXPECT_FALSE(page->isProcessing());
}

TEST_F(DataManagementTest, SyncNowFollowsTheAccountAndTheRunningSynchronisation) {
    ScopedLanguage english(AppLanguage::English);
    openPage();
    auto* button = page->findChild<QPushButton*>(QStringLiteral("data_sync_now"));
    auto* subtitle = page->findChild<QLabel*>(QStringLiteral("data_sync_link_subtitle"));
    auto* spinner = page->findChild<QWidget*>(QStringLiteral("data_sync_spinner"));
    // The button starts disabled until the account is known, which takes a turn of the event loop.
    ASSERT_TRUE(processEventsUntil([&] { return button->isEnabled(); }));
    EXPECT_FALSE(subtitle->isVisible());
    EXPECT_FALSE(spinner->isVisible());

    // While a synchronisation runs: a spinner and no button.
    const int held = backend().faults().inject(
        FaultRule{.kind = FaultKind::delay, .pathPrefix = QStringLiteral("/rest/v1/desktop_sessions"), .delayMs = 600});
    // The service is passed as a parameter because a coroutine keeps its parameters, while
    // captures would vanish with the temporary lambda.
    fireAndForget([](std::shared_ptr<SyncService> service) -> QCoro::Task<void> { co_await service->syncNow(); }(
                      container->read(syncServiceProvider)));
    // Short compared with the 600 ms delay, so the page is looked at while the synchronisation
    // still runs.
    settle();
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_FALSE(button->isEnabled());
    waitForSyncIdle();
    backend().faults().remove(held);
    settle();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(spinner->isVisible());

    // The button runs one and says how it went.
    clickAndWait(QStringLiteral("data_sync_now"));
    EXPECT_EQ(snack(), QStringLiteral("Sync complete"));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("data_sync_last"))->text().startsWith(QStringLiteral("Last synced: Today")));

    // The account went after the page was drawn: the tap asks to link one.
    signedIn = false;
    // Makes the next read of the account see the change, while the button on the page was drawn
    // for a signed-in user.
    container->invalidate(authRepositoryProvider);
    click(QStringLiteral("data_sync_now"));
    QWidget* needed = shownOverlay(QStringLiteral("data_account_needed_dialog"));
    ASSERT_TRUE(needed);
    QTest::mouseClick(needed->findChild<QPushButton*>(QStringLiteral("confirm_accept")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return navigator->currentLocation() == QStringLiteral("/settings/account"); }));

    // Drawn signed out: disabled, with the subtitle.
    navigator->pop();
    // The first pop leaves the account page and this one the data page, so that the page can be
    // built again without an account.
    navigator->pop();
    page = openPageAgain();
    // Looked up again, as the widgets found earlier belong to the page that was closed.
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("data_sync_now"))->isEnabled());
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("data_sync_link_subtitle"))->isVisible());
}

}  // namespace
}  // namespace quillet::test
