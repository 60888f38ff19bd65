/*
 * Opens the import preview page in a real window and works it as a user would, with only the
 * import itself replaced by a scripted callback. A test builds an analysis in memory and passes it
 * to open(), which returns once the page has stopped loading. It then looks widgets up by object
 * name, clicks or types, and spins the event loop until the page's result arrives in `closed`.
 * What the page asked to import is read back from `commits`. The last test leaves the page out and
 * drives the view model through its provider, to check lifetimes.
 */
#include "features/spreadsheet/smart_import_preview_test_env.h"
#include "l10n/app_language.h"
#include "support/log_capture.h"
#include "support/scoped_language.h"

#include <QCloseEvent>
#include <QTest>

namespace quillet::test {
namespace {

using Overrides = QMap<QString, QString>;

TEST_F(SmartImportPreviewTest, TheContentFollowsTheAnalysis) {
    ScopedLanguage english(AppLanguage::English);
    struct Case {
        const char* name;
        SmartImportAnalysis analysis;
        QString source;
        QString counts;
        QString leftOut;  // "<none>" without the chip
        QString more;
        int rows;
        QString heading;
    };
    // Four expenses and one income; the third case adds two more expenses, giving the chip
    // "Expenses 6 · Income 1" from seven entries.
    QList<RecipeEntry> withIncome = entries(4);
    withIncome << entry(5, {2025, 3, 9}, 2500000.5, QString(), QStringLiteral("Salary"), true);
    // The page lists at most five rows and counts the rest: six entries give "and 1 more", seven
    // give "and 2 more". The left-out chip adds ignored and skipped rows together, so 2 and 1
    // become "3 skipped".
    const Case cases[] = {
        {"five from the cache, nothing left out", analysisOf(entries(5), {}, true), "'Bank' sheet · saved format",
         "Expenses 5 · Income 0", "<none>", "<none>", 5, "<none>"},
        {"six from the AI, left out", analysisOf(entries(6), {}, false, 2, 1), "'Bank' sheet · AI analysis",
         "Expenses 6 · Income 0", "3 skipped", "and 1 more", 5, "<none>"},
        {"an income and two names to check",
         analysisOf(withIncome + QList<RecipeEntry>{entry(6, {2025, 3, 10}, 10, "", "Gifts"), entry(7, {2025, 3, 11}, 20, "", "Pets")},
                    {"Gifts", "Pets"}),
         "'Bank' sheet · AI analysis", "Expenses 6 · Income 1", "<none>", "and 2 more", 5, "Category matching (2 to check)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round replaces the window, so a widget pointer must not be carried over from the
        // round before.
        SmartImportPreviewScreen* screen = open(c.analysis);
        ASSERT_TRUE(screen);
        EXPECT_EQ(text(screen, "smartImportSource"), c.source);
        EXPECT_EQ(text(screen, "smartImportCountsChip"), c.counts);
        EXPECT_EQ(text(screen, "smartImportLeftOutChip"), c.leftOut);
        EXPECT_EQ(text(screen, "smartImportMore"), c.more);
        EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("smartImportPreviewRow")).size(), c.rows);
        EXPECT_EQ(text(screen, "smartImportMatchingHeading"), c.heading);
        // The button counts the whole import rather than the five rows on show: 7 in the last
        // case, incomes included.
        EXPECT_EQ(child<QPushButton>(screen, "smartImportConfirm")->text(),
                  QStringLiteral("Import %1 items").arg(c.analysis.parseResult.entries.size()));
    }
}

// The label falls back from store to category to a dash. Row 0 has neither, row 1 has only a
// category, and row 2 shows its store although it has a category too.
TEST_F(SmartImportPreviewTest, ARowShowsDayLabelBadgeAndWholeAmount) {
    ScopedLanguage korean(AppLanguage::Korean);
    SmartImportPreviewScreen* screen = open(analysisOf({entry(1, {2025, 3, 7}, 1234.5, QString()),
                                                        entry(2, {2025, 11, 20}, 2500000, QString(), QStringLiteral("급여"), true),
                                                        entry(3, {2025, 12, 1}, 99.49, QStringLiteral("<b>마트</b>"), QStringLiteral("식비"))}));
    ASSERT_TRUE(screen);
    const QList<QWidget*> rows = screen->findChildren<QWidget*>(QStringLiteral("smartImportPreviewRow"));
    ASSERT_EQ(rows.size(), 3);
    // The same object names repeat in each row, so the search starts at one row instead of at the
    // screen.
    const auto rowText = [&](int index, const char* name) { return text(rows[index], QString::fromLatin1(name)); };
    EXPECT_EQ(rowText(0, "smartImportRowDate"), "03-07");
    EXPECT_EQ(rowText(0, "smartImportRowLabel"), "-");
    EXPECT_EQ(rowText(0, "smartImportRowAmount"), "1,235원");  // halves away from zero
    EXPECT_EQ(rowText(0, "smartImportRowIncomeBadge"), "<none>");
    EXPECT_EQ(rowText(1, "smartImportRowLabel"), "급여");
    EXPECT_EQ(rowText(1, "smartImportRowIncomeBadge"), "수입");
    EXPECT_EQ(rowText(2, "smartImportRowDate"), "12-01");
    EXPECT_EQ(rowText(2, "smartImportRowAmount"), "99원");
    // Store names come from the user's workbook. text() returns the raw string in any format, so
    // the format is checked as well: with QLabel's default, automatic detection, the tags would be
    // rendered as bold text.
    auto* label = child<QLabel>(rows[2], "smartImportRowLabel");
    EXPECT_EQ(label->text(), "<b>마트</b>");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// "Gifts" and "Pets" have no app category and get a combo box each; "Food" is mapped by
// analysisOf(), so it gets none and stays out of the overrides.
TEST_F(SmartImportPreviewTest, UnmappedNamesStartOnTheFallbackAndOneChoiceChangesOne) {
    ScopedLanguage english(AppLanguage::English);
    const SmartImportAnalysis analysis =
        analysisOf({entry(1, {2025, 3, 1}, 10, "", "Gifts"), entry(2, {2025, 3, 2}, 20, "", "Pets"), entry(3, {2025, 3, 3}, 30, "", "Food")},
                   {"Gifts", "Pets"});
    SmartImportPreviewScreen* screen = open(analysis);
    ASSERT_TRUE(screen);
    // The printed state pins the category order as well, and the key press below depends on it.
    EXPECT_EQ(toString(screen->viewModel()->state()),
              "SmartImportPreviewUiState.loaded(categories: [Category(id: food, name: 식비), Category(id: cafe, name: 카페), "
              "Category(id: other, name: 기타)], categoryOverrides: {Gifts: other, Pets: other})");
    auto* gifts = child<QComboBox>(screen, "smartImportCategory_Gifts");
    auto* pets = child<QComboBox>(screen, "smartImportCategory_Pets");
    ASSERT_TRUE(gifts && pets);
    EXPECT_EQ(child<QComboBox>(screen, "smartImportCategory_Food"), nullptr);
    EXPECT_EQ(gifts->count(), 3);
    EXPECT_EQ(gifts->currentText(), "기타");

    gifts->setFocus();
    // The list is food, cafe, other and the box starts on other, so one step up lands on cafe.
    QTest::keyClick(gifts, Qt::Key_Up);  // the keyboard chooses as the mouse does
    ASSERT_TRUE(processEventsUntil([&] {
        const auto* loaded = std::get_if<SmartImportPreviewLoaded>(&screen->viewModel()->state());
        return loaded && loaded->categoryOverrides.value("Gifts") == "cafe";
    }));
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside them would split the macro's arguments.
    EXPECT_EQ(std::get<SmartImportPreviewLoaded>(screen->viewModel()->state()).categoryOverrides,
              (Overrides{{"Gifts", "cafe"}, {"Pets", "other"}}));
    EXPECT_EQ(gifts->currentText(), "카페");
    EXPECT_EQ(pets->currentText(), "기타");

    QTest::mouseClick(child<QPushButton>(screen, "smartImportConfirm"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return closed->done; }));
    // One call with both names: "Pets" is sent with its fallback although the user never touched
    // it.
    EXPECT_EQ(commits.overrides, (QList<Overrides>{{{"Gifts", "cafe"}, {"Pets", "other"}}}));
    // The outer optional says the task returned, the inner one that the page gave an import
    // result.
    ASSERT_TRUE(closed->value && *closed->value);
    EXPECT_TRUE((*closed->value)->isSuccess);
}

TEST_F(SmartImportPreviewTest, TheFallbackIsOtherElseTheFirst) {
    // With no categories at all the id is still "other", so callers get a usable string instead of
    // an empty one.
    EXPECT_EQ(SmartImportPreviewViewModel::_fallbackCategoryId({}), "other");
    // Must come before open(), because the page takes its categories while loading. Neither has
    // the id "other", so the first in the list, cafe, is chosen.
    setCategories({{"cafe", "카페"}, {"food", "식비"}});
    SmartImportPreviewScreen* screen = open(analysisOf({entry(1, {2025, 3, 1}, 10, "", "Gifts")}, {"Gifts"}));
    ASSERT_TRUE(screen);
    EXPECT_EQ(std::get<SmartImportPreviewLoaded>(screen->viewModel()->state()).categoryOverrides, (Overrides{{"Gifts", "cafe"}}));
    EXPECT_EQ(child<QComboBox>(screen, "smartImportCategory_Gifts")->currentText(), "카페");
}

TEST_F(SmartImportPreviewTest, AllMappedImportsWithoutOverrides) {
    SmartImportPreviewScreen* screen = open(analysisOf({entry(1, {2025, 3, 1}, 10, "", "Food")}));
    ASSERT_TRUE(screen);
    EXPECT_FALSE(shown(screen, "smartImportMatchingHeading"));
    QTest::mouseClick(child<QPushButton>(screen, "smartImportConfirm"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return closed->done; }));
    // A list holding one empty map, which differs from an empty list: the callback was called once
    // and had nothing to override.
    EXPECT_EQ(commits.overrides, QList<Overrides>{Overrides{}});
}

TEST_F(SmartImportPreviewTest, WhileSavingNothingCanBeChangedOrClosed) {
    ScopedLanguage japanese(AppLanguage::Japanese);
    // Set before the click, so that the commit stops at its gate and the page stays in its saving
    // state until releaseAll().
    commits.held.held = true;
    SmartImportPreviewScreen* screen = open(analysisOf(entries(2) << entry(3, {2025, 3, 3}, 30, "", "Gifts"), {"Gifts"}));
    ASSERT_TRUE(screen);
    auto* confirm = child<QPushButton>(screen, "smartImportConfirm");
    EXPECT_EQ(confirm->text(), "3件をインポート");
    QTest::mouseClick(confirm, Qt::LeftButton);
    // One pending call means the callback has been entered and is suspended, so the checks below
    // see the page in the middle of a save.
    ASSERT_TRUE(processEventsUntil([&] { return commits.held.pending() == 1; }));
    EXPECT_TRUE(screen->isSaving());
    EXPECT_TRUE(shown(screen, "smartImportConfirmProgress"));
    EXPECT_TRUE(confirm->text().isEmpty());
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_FALSE(child<QPushButton>(screen, "smartImportCancel")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(screen, "smartImportCategory_Gifts")->isEnabled());

    // Back, Escape and closing the window are refused; a change is ignored.
    EXPECT_FALSE(navigator->maybePop());
    QTest::mouseClick(child<QPushButton>(screen, "page_back"), Qt::LeftButton);
    QTest::keyClick(navigator, Qt::Key_Escape);
    // QWidget::close() returns false when the close event is ignored.
    EXPECT_FALSE(window->close());
    // The combo box is disabled, so the intent goes straight to the view model. Were it accepted,
    // "Gifts" would change from other to food.
    screen->viewModel()->send(ChangeSmartImportCategory{"Gifts", "food"});
    // Lets queued work run first, so a late pop or state change would show in the checks that
    // follow.
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator->topScreen(), screen);
    EXPECT_FALSE(closed->done);
    EXPECT_EQ(std::get<SmartImportPreviewSaving>(screen->viewModel()->state()).categoryOverrides, (Overrides{{"Gifts", "other"}}));

    commits.held.releaseAll();
    ASSERT_TRUE(processEventsUntil([&] { return closed->done; }));
    ASSERT_TRUE(closed->value && *closed->value);
    // Still a single call after all the refused attempts, and the window can be closed again once
    // the save is over.
    EXPECT_EQ(commits.overrides.size(), 1);
    EXPECT_TRUE(window->close());
}

// The script throws after its gate. The view model has to turn that into its error state and a log
// entry, with the message shown to the user unchanged.
TEST_F(SmartImportPreviewTest, ARaisingImportShowsItsErrorAndCloseGivesNothing) {
    ScopedLanguage english(AppLanguage::English);
    commits.raise = QStringLiteral("No categories");
    LogCapture log;
    SmartImportPreviewScreen* screen = open(analysisOf(entries(1)));
    ASSERT_TRUE(screen);
    QTest::mouseClick(child<QPushButton>(screen, "smartImportConfirm"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return std::holds_alternative<SmartImportPreviewError>(screen->viewModel()->state()); }));
    EXPECT_TRUE(log.contains(QStringLiteral("[SmartImportPreview] commit failed: No categories")));
    EXPECT_EQ(text(screen, "smartImportErrorText"), "No categories");
    EXPECT_TRUE(shown(screen, "smartImportErrorBody"));
    auto* close = child<QPushButton>(screen, "smartImportErrorClose");
    EXPECT_EQ(close->text(), "Close");
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return closed->done; }));
    // The task itself ended normally; only the inner value is missing, just as after a cancel.
    ASSERT_TRUE(closed->value);
    EXPECT_EQ(*closed->value, std::nullopt);
}

TEST_F(SmartImportPreviewTest, CancelAndBackGiveNothing) {
    for (const char* how : {"cancel", "back", "escape"}) {
        SCOPED_TRACE(how);
        SmartImportPreviewScreen* screen = open(analysisOf(entries(1)));
        ASSERT_TRUE(screen);
        // `how` is a plain char pointer; comparing with std::string compares the characters and
        // not the addresses.
        if (how == std::string("cancel")) QTest::mouseClick(child<QPushButton>(screen, "smartImportCancel"), Qt::LeftButton);
        else if (how == std::string("back")) QTest::mouseClick(child<QPushButton>(screen, "page_back"), Qt::LeftButton);
        else QTest::keyClick(navigator, Qt::Key_Escape);
        ASSERT_TRUE(processEventsUntil([&] { return closed->done; }));
        ASSERT_TRUE(closed->value);
        EXPECT_EQ(*closed->value, std::nullopt);
        // `commits` is not reset between rounds, so this covers the earlier ways of leaving too.
        EXPECT_TRUE(commits.overrides.isEmpty());
    }
}

// The view model alone: one per args object, gone with its last watcher,
// and silent once released while its import still finishes.
TEST_F(SmartImportPreviewTest, AReleasedViewModelSetsNoStateAndItsImportFinishes) {
    commits.held.held = true;
    PreviewCommitScript* script = &commits;
    const auto args = SmartImportPreviewArgs::create(analysisOf({entry(1, {2025, 3, 1}, 10, "", "Gifts")}, {"Gifts"}),
                                                     [script](SmartImportAnalysis, Overrides overrides) {
                                                         return scriptedPreviewCommit(script, std::move(overrides));
                                                     });
    // Equal contents but another object. The provider is keyed by the args' address, so this one
    // must get a view model of its own.
    const auto other = SmartImportPreviewArgs::create(args->analysis, args->onCommit);
    auto holder = std::make_unique<QObject>();
    std::shared_ptr<SmartImportPreviewViewModel> viewModel;
    // `holder` stands for the watching widget. The callback has to have run before the wait below,
    // which uses viewModel without a null check.
    previewContainer.listen(smartImportPreviewViewModelProvider(args.get()), holder.get(),
                            [&](const auto& built) { viewModel = built; }, true);
    EXPECT_NE(previewContainer.read(smartImportPreviewViewModelProvider(other.get())), viewModel);
    ASSERT_TRUE(processEventsUntil([&] { return std::holds_alternative<SmartImportPreviewLoaded>(viewModel->state()); }));
    // No event loop turn separates this from the next check, so confirming must reach the callback
    // synchronously.
    fireAndForget(viewModel->onIntent(ConfirmSmartImport{}));
    ASSERT_EQ(commits.held.pending(), 1);
    EXPECT_EQ(toString(viewModel->state()),
              "SmartImportPreviewUiState.saving(categories: [Category(id: food, name: 식비), Category(id: cafe, name: 카페), "
              "Category(id: other, name: 기타)], categoryOverrides: {Gifts: other})");

    // A QPointer turns null when its object is destroyed, so it can observe the end without
    // keeping the view model alive.
    QPointer<SmartImportPreviewViewModel> watched(viewModel.get());
    // Both the local pointer and the watcher have to go; either one could keep the view model
    // alive.
    viewModel.reset();
    holder.reset();
    previewContainer.flushDisposals();
    EXPECT_FALSE(watched);
    // The import resumes only now, with its view model gone, and must finish without touching it.
    commits.held.releaseAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(commits.overrides, (QList<Overrides>{Overrides{{"Gifts", "other"}}}));
    // Only this test still owns the args, so neither the container nor the finished import has
    // kept a reference.
    EXPECT_EQ(args.use_count(), 1);
}

}  // namespace
}  // namespace quillet::test
