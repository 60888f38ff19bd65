/*
 * Shows ImportResultDialog over a plain window for several import outcomes and checks its labels,
 * its undo button and the answer it gives. The dialog is a coroutine that ends only when the user
 * answers, so a test starts it without awaiting it, runs events until the widget exists, clicks,
 * and then waits for the task to be done. Only undo answers true. A closed dialog must be really
 * deleted before the next one opens, because both are found by the same object name.
 */
#include "features/settings/presentation/desktop/import_result_dialog.h"

#include "features/spreadsheet/domain/import_result.h"
#include "l10n/app_language.h"
#include "support/await_task.h"
#include "support/database_test_env.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Gives the texts of all labels with this name, and an empty list when there are none, so one
// comparison covers both the wording and the absence of a line.
QStringList texts(QWidget* dialog, const QString& name) {
    QStringList found;
    for (QLabel* label : dialog->findChildren<QLabel*>(name)) found << label->text();
    return found;
}

TEST(ImportResultDialogTest, ShowsTheSplitTheFirstErrorsAndUndoOnlyWhenThereIsSomethingToUndo) {
    ScopedLanguage english(AppLanguage::English);
    // Two more than the dialog lists: it shows five of the seven and sums up the rest as "... and
    // 2 more".
    QStringList sevenErrors;
    for (int row = 1; row <= 7; ++row) sevenErrors << QStringLiteral("Row %1: bad amount").arg(row);
    struct Case {
        const char* name;
        ImportResult result;
        QString title;
        QStringList split;
        int errorLines;
        QStringList more;
        bool undo;
    };
    // In the first case 10 entries were imported, 2 of them incomes, so the split reads 8 and 2.
    // Without incomes there is no split line. Undo is expected just where the result carries ids
    // of added entries, so a failed import and one with only duplicates do not offer it.
    const Case cases[] = {
        {"expenses and incomes", ImportResult::success({}, 10, 2, {}, {1, 2, 3, 4, 5, 6, 7, 8}, {"i1", "i2"}, std::nullopt, 10),
         "Import complete", {"Expenses 8 · Income 2"}, 0, {}, true},
        {"expenses only", ImportResult::success({}, 3, 0, {}, {1, 2, 3}, {}, std::nullopt, 3), "Import complete", {}, 0, {}, true},
        {"seven errors", ImportResult::success(sevenErrors, 1, 0, {}, {1}, {}, std::nullopt, 8), "Import complete", {}, 5,
         {"... and 2 more"}, true},
        {"a failed import", ImportResult::failure(QStringLiteral("No data"), {QStringLiteral("Row 2: bad date")}), "Import failed", {}, 1,
         {}, false},
        {"only duplicates", ImportResult::success({}, 0, 0, {QStringLiteral("2 duplicates skipped")}, {}, {}, std::nullopt, 2),
         "Import complete", {}, 0, {}, false},
    };
    QWidget window;
    window.resize(800, 700);
    window.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs up to the point where the dialog waits for an answer, then returns here; the task's
        // state is kept in shown.
        auto shown = startTask(ImportResultDialog::show(&window, c.result));
        QWidget* dialog = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (dialog = window.findChild<QWidget*>(QStringLiteral("import_result_dialog"))); }));
        EXPECT_EQ(texts(dialog, QStringLiteral("import_result_title")), QStringList{c.title});
        // Compared with the result's own summary, so this checks that the text is passed on, not
        // how it is worded.
        EXPECT_EQ(texts(dialog, QStringLiteral("import_result_summary")), QStringList{c.result.summary()});
        EXPECT_EQ(texts(dialog, QStringLiteral("import_result_split")), c.split);
        EXPECT_EQ(texts(dialog, QStringLiteral("import_result_error")).size(), c.errorLines);
        EXPECT_EQ(texts(dialog, QStringLiteral("import_result_more_errors")), c.more);
        EXPECT_EQ(texts(dialog, QStringLiteral("import_result_notice")).size(), c.result.notices.size());
        // The button must be absent, not just hidden or disabled.
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("import_result_undo")) != nullptr, c.undo);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("import_result_confirm")), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return shown->done; }));
        // Confirming only closes the dialog: false means that the import stays.
        EXPECT_FALSE(*shown->value);
        // Running events does not by itself carry out deferred deletes here. Without this line the
        // old dialog could remain a child of the window and be found in the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(ImportResultDialogTest, UndoAnswersTrueAndAClickBesideItFalse) {
    QWidget window;
    window.resize(800, 700);
    window.show();
    // One added expense with the id 7 is enough for the undo button to appear.
    const ImportResult result = ImportResult::success({}, 1, 0, {}, {7}, {}, std::nullopt, 1);
    auto undone = startTask(ImportResultDialog::show(&window, result));
    QWidget* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = window.findChild<QWidget*>(QStringLiteral("import_result_dialog"))); }));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("import_result_undo")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return undone->done; }));
    EXPECT_TRUE(*undone->value);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto beside = startTask(ImportResultDialog::show(&window, result));
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = window.findChild<QWidget*>(QStringLiteral("import_result_dialog"))); }));
    // The click lands near the corner of the dialog widget itself and not on a button, and it must
    // count as leaving the import alone.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(processEventsUntil([&] { return beside->done; }));
    EXPECT_FALSE(*beside->value);
}

}  // namespace
}  // namespace quillet::test
