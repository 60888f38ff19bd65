/*
 * Checks the share sheet from opening to closing: which cards it offers, what hiding amounts does,
 * and what sharing and saving leave on disk, in the message line and in the analytics. The fixture
 * hands the sheet its preferences, currency and capture operations through a provider container.
 * The share and gallery operations are small coroutines steered by fixture fields, so a test can
 * choose a result, a delay or a refusal just before it calls share() or save(). Captures
 * themselves are real files in a temporary folder.
 */
#include "features/share_card/presentation/widgets/share_card_sheet.h"

#include "base/error.h"
#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/share_card/data/share_card_capture_folder.h"
#include "features/share_card/presentation/widgets/share_card_capture_service.h"
#include "features/share_card/presentation/widgets/share_card_view.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

class ShareCardSheetTest : public ::testing::Test {
protected:
    ShareCardSheetSource summarySource(PeriodLedgerSummary summary, int categoryCount) {
        ShareCardSheetSource source;
        source.entry = QStringLiteral("stats");
        source.summary = summary;
        for (int i = 0; i < categoryCount; ++i)
            source.categories << CategoryAnalysisItem{QString::number(i), QStringLiteral("Food"), QStringLiteral("restaurant"), 10, 0.5};
        source.periodLabel = QStringLiteral("March 2025");
        source.inProgress = true;
        source.periodDays = 10;
        return source;
    }
    // The sheet has no parent, so the caller owns it. Tests keep it in a local variable, which
    // goes before the fixture's container that the sheet uses.
    std::unique_ptr<ShareCardSheet> open(ShareCardSheetSource source) {
        auto sheet = std::make_unique<ShareCardSheet>(container, std::move(source), nullptr);
        sheet->show();
        return sheet;
    }
    // The page dots of what the sheet shows now (rebuilt controls go on the next turn).
    static qsizetype dots(ShareCardSheet& sheet) {
        // Replaced dots wait for a deferred delete and would still be found as children.
        // Delivering those events first keeps old and new dots from being counted together.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return sheet.findChildren<QWidget*>("share_card_dot").size();
    }
    QStringList capturesOnDisk() const {
        return QDir(temp.file(ShareCardCaptureFolder::folderName())).entryList({QStringLiteral("*.png")}, QDir::Files);
    }

    // The messages are compared with English text, so the language is fixed for the whole test.
    test::ScopedLanguage english{AppLanguage::English};
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(12, 0))};
    test::TempDir temp;
    test::RecordedAnalytics analytics;
    std::shared_ptr<Preferences> preferences = std::make_shared<Preferences>(temp.file(QStringLiteral("preferences.json")));
    // The operations in the container read this and the fields below through the fixture when they
    // run, so a change takes effect on the next share or save.
    ShareCardShareStatus shareStatus = ShareCardShareStatus::success;
    int shareDelayMs = 0;
    bool galleryRefused = false;
    QStringList sharedFiles;
    // The container is declared last because its overrides use the members above; it is built
    // after them and destroyed before them.
    ProviderContainer container{std::vector<Override>{
        sharedPreferencesProvider.overrideWith([this](Ref&) { return preferences; }),
        currencyFormatterProvider.overrideWithValue(
            std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")))),
        shareCardCaptureOperationsProvider.overrideWithValue(ShareCardCaptureOperations{
            [this] { return temp.path(); },
            [this](QWidget*, QString file, QString, QRectF) -> QCoro::Task<ShareCardShareStatus> {
                // The file is noted before the delay, so a filled list tells a test that the share
                // has begun but not yet ended.
                sharedFiles << file;
                if (shareDelayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(shareDelayMs));
                co_return shareStatus;
            },
            [this](QString) -> QCoro::Task<void> {
                // The error is thrown inside the coroutine and reaches the sheet where it awaits
                // the save.
                if (galleryRefused) throw Error(QStringLiteral("gallery access denied"));
                co_return;
            }}),
    }};
};

TEST_F(ShareCardSheetTest, ASourceWithoutCardsShowsTheEmptyStateAndStillLogsTheOpening) {
    ShareCardSheetSource source;
    source.entry = QStringLiteral("budget_report");
    source.review = MonthlyReviewEntity{};  // nothing spent
    auto sheet = open(source);
    EXPECT_TRUE(sheet->cards().isEmpty());
    EXPECT_TRUE(sheet->findChild<QLabel*>("share_card_empty_text"));
    // Without a card the share button and the checkbox are not created at all, rather than shown
    // disabled.
    EXPECT_FALSE(sheet->findChild<QPushButton*>("share_card_share"));
    EXPECT_FALSE(sheet->findChild<QCheckBox*>("share_card_hide_amounts"));
    const std::vector<Json> opened = analytics.named(QStringLiteral("share_card_open"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["cards"], 0);
    EXPECT_EQ(opened[0]["entry"], "budget_report");
}

TEST_F(ShareCardSheetTest, HidingAmountsDropsTheSummaryCardAndIsReadByTheNextSheet) {
    // A custom budget and a summary without no-spend days or categories: hidden,
    // the summary card has nothing left to show.
    ShareCardSheetSource source = summarySource({50000, 32000, 0, 0}, 0);
    CustomBudgetStatusEntity status;
    status.budget.name = QStringLiteral("Travel");
    status.amount = 100000;
    status.usedAmount = 20000;
    source.customStatus = status;
    {
        // The inner block destroys the first sheet before the second opens, so the choice can pass
        // between them just through the preferences.
        auto sheet = open(source);
        ASSERT_EQ(sheet->cards().size(), 2);
        EXPECT_EQ(dots(*sheet), 2);
        // The second page is chosen so that dropping the first card leaves the index past the end;
        // it must return to 0.
        sheet->setPageIndex(1);
        sheet->findChild<QCheckBox*>("share_card_hide_amounts")->click();
        ASSERT_EQ(sheet->cards().size(), 1);
        EXPECT_EQ(sheet->cards()[0].type, ShareCardType::customBudget);
        // A single card gets no dots.
        EXPECT_EQ(dots(*sheet), 0);
        EXPECT_EQ(sheet->pageIndex(), 0);
        test::awaitTask(sheet->share());  // shares the card that is left
        EXPECT_EQ(analytics.named(QStringLiteral("share_card_shared")).at(0)["card_type"], "custom_budget");
        EXPECT_EQ(analytics.named(QStringLiteral("share_card_shared")).at(0)["amount_hidden"], true);
    }
    // Without the custom budget the summary is the sole candidate, and with amounts hidden it has
    // nothing to show.
    source.customStatus.reset();
    {
        auto sheet = open(source);  // the choice of the last sheet, and nothing to show
        EXPECT_TRUE(sheet->hideAmounts());
        EXPECT_TRUE(sheet->cards().isEmpty());
        EXPECT_TRUE(sheet->findChild<QLabel*>("share_card_empty_text"));
    }
    EXPECT_TRUE(preferences->boolValue(QStringLiteral("share_card_hide_amount")));
}

TEST_F(ShareCardSheetTest, SharingAndSavingLeaveOnePngAndReportTheirOutcome) {
    auto sheet = open(summarySource({50000, 32000, 0, 2}, 3));
    test::awaitTask(sheet->share());
    // The later time gives the second capture another file name, so one file on disk means that
    // the first was removed and not just overwritten.
    clock.advance(5);
    test::awaitTask(sheet->save());
    EXPECT_EQ(capturesOnDisk().size(), 1);
    EXPECT_EQ(analytics.count(QStringLiteral("share_card_shared")), 1);
    const std::vector<Json> saved = analytics.named(QStringLiteral("share_card_saved"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["card_type"], "period_summary");
    EXPECT_EQ(saved[0]["ratio"], "1_1");
    EXPECT_EQ(saved[0]["entry"], "stats");
    EXPECT_EQ(sheet->findChild<QLabel*>("share_card_message")->text(), "Saved to gallery");

    // Closing the share menu is neither a success nor a failure: no event is added, and the
    // message left by the save disappears.
    shareStatus = ShareCardShareStatus::dismissed;
    test::awaitTask(sheet->share());
    EXPECT_TRUE(sheet->findChild<QLabel*>("share_card_message")->isHidden());
    EXPECT_EQ(analytics.count(QStringLiteral("share_card_shared")), 1);
    EXPECT_EQ(analytics.count(QStringLiteral("share_card_failed")), 0);

    // The refusal must end up as a message and one failure event, not as an error leaving save().
    // The story shape is set as well, so the event has to carry the current ratio.
    galleryRefused = true;
    sheet->setRatio(ShareCardRatio::story);
    test::awaitTask(sheet->save());
    EXPECT_EQ(sheet->findChild<QLabel*>("share_card_message")->text(), "Couldn't save. Please check photo permissions");
    const std::vector<Json> failed = analytics.named(QStringLiteral("share_card_failed"));
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["action"], "save");
    EXPECT_EQ(failed[0]["ratio"], "9_16");
}

TEST_F(ShareCardSheetTest, WhileBusyEveryControlIsDisabledAndAClosedSheetIsLeftAlone) {
    // The delay holds the share open long enough to look at the controls in between.
    shareDelayMs = 100;
    auto sheet = open(summarySource({50000, 32000, 0, 2}, 3));
    bool finished = false;
    auto running = [&]() -> QCoro::Task<> {
        co_await sheet->share();
        finished = true;
    }();
    // Once a file is listed the capture is done and the share operation is waiting, which is when
    // the sheet must be busy.
    ASSERT_TRUE(test::processEventsUntil([&] { return !sharedFiles.isEmpty(); }));
    EXPECT_TRUE(sheet->busy());
    for (const char* name : {"share_card_ratio_square", "share_card_ratio_story", "share_card_hide_amounts", "share_card_save",
                             "share_card_share", "share_card_pager"})
        EXPECT_FALSE(sheet->findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_TRUE(sheet->findChild<QWidget*>("share_card_busy")->isVisible());
    ASSERT_TRUE(test::processEventsUntil([&] { return finished; }));
    EXPECT_FALSE(sheet->busy());
    EXPECT_TRUE(sheet->findChild<QWidget*>("share_card_save")->isEnabled());

    // Closed while the share menu is open: the end of the share touches nothing.
    sharedFiles.clear();
    // A QPointer turns null when its object is destroyed, so it shows below that the sheet is
    // really gone.
    QPointer<ShareCardSheet> closing = sheet.get();
    // The share is not awaited, because the sheet is to be destroyed while it is still running.
    fireAndForget(sheet->share());
    ASSERT_TRUE(test::processEventsUntil([&] { return !sharedFiles.isEmpty(); }));
    sheet.reset();
    // 200 ms is longer than the 100 ms delay, so the share operation has time to end after the
    // sheet is gone.
    QTest::qWait(200);
    EXPECT_FALSE(closing);
    // The one event is from the first share; the one cut off by closing adds none.
    EXPECT_EQ(analytics.count(QStringLiteral("share_card_shared")), 1);
}

}  // namespace
}  // namespace quillet
