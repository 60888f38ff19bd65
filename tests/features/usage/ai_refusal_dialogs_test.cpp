/*
 * Drives the rate limit and server busy dialogs as a user would. Each test shows a plain host
 * widget, starts a small coroutine that awaits the dialog, and finds the dialog among the host's
 * children by object name. The coroutine writes into a RunningDialog that the test owns, and the
 * test pumps events until its finished flag is set. The text and logging tests also read the
 * recorded analytics, and the last test saves pictures of both dialogs.
 */
#include "features/notification/presentation/widgets/ai_server_busy_dialog.h"
#include "features/notification/presentation/widgets/rate_limit_dialog.h"
#include "support/await_task.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

namespace quillet {
namespace {

// Runs the dialog's task to its end in the background and tells whether it
// has ended.
template <typename T>
struct RunningDialog {
    // Stays empty until a coroutine stores a result, so "no answer yet" differs from an answer of
    // false.
    std::optional<T> answer;
    bool finished = false;
};

// Awaits the dialog without storing a result, so answer stays empty and finished is the only
// signal. The info is taken by value because the coroutine outlives the calling statement, where
// the temporary from limits() ends. The host and state pointers must stay valid until finished is
// set.
QCoro::Task<> runRateLimit(QWidget* host, RateLimitExceededInfo info, RunningDialog<bool>* state) {
    co_await RateLimitDialog::show(host, info, QStringLiteral("desktop_expense_drop"));
    state->finished = true;
}

// Stores the answer before raising finished, so a test that sees the flag can read the answer at
// once.
QCoro::Task<> runBusy(QWidget* host, RunningDialog<bool>* state) {
    state->answer = co_await AiServerBusyDialog::show(host);
    state->finished = true;
}

// The numbers 2 and 30 are the ones the expected texts spell out, as in "2 times/day, 30
// times/month". The flag alone decides whether the title and reset line speak of the day or the
// month.
RateLimitExceededInfo limits(bool daily) {
    RateLimitExceededInfo info;
    info.isDailyExceeded = daily;
    info.dailyLimit = 2;
    info.monthlyLimit = 30;
    return info;
}

// The name must belong to a QLabel somewhere below the dialog, as the search result is
// dereferenced directly.
QString labelText(QWidget* dialog, const char* name) { return dialog->findChild<QLabel*>(QLatin1String(name))->text(); }

// Clicks the scrim beside the card.
void clickOutside(QWidget* dialog) { QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4)); }

TEST(RateLimitDialogTest, TitleTextAndResetLineFollowTheLimitInEveryLanguage) {
    struct Case { AppLanguage language; bool daily; const char* title; const char* text; const char* reset; };
    const Case cases[] = {
        {AppLanguage::Korean, true, "오늘 분석 횟수를 다 썼어요", "AI 자동 분석은 무료로\n하루 2회, 월 30회까지 제공돼요.", "오늘 밤 12시에 다시 초기화돼요"},
        {AppLanguage::Korean, false, "이번 달 분석 횟수를 다 썼어요", "AI 자동 분석은 무료로\n하루 2회, 월 30회까지 제공돼요.", "다음 달 1일에 다시 초기화돼요"},
        {AppLanguage::Japanese, true, "今日の分析回数を使い切りました", "AI自動分析は無料で\n1日2回、月30回まで利用できます。", "今夜0時にリセットされます"},
        {AppLanguage::Japanese, false, "今月の分析回数を使い切りました", "AI自動分析は無料で\n1日2回、月30回まで利用できます。", "来月1日にリセットされます"},
        {AppLanguage::English, true, "Daily analysis limit reached", "AI auto-analysis is free:\n2 times/day, 30 times/month.", "Resets at midnight tonight"},
        {AppLanguage::English, false, "Monthly analysis limit reached", "AI auto-analysis is free:\n2 times/day, 30 times/month.", "Resets on the 1st of next month"},
    };
    for (const Case& c : cases) {
        test::ScopedLanguage language(c.language);
        // Made anew for each case and before the dialog opens, so the single shown event counted
        // below belongs to this dialog.
        test::RecordedAnalytics analytics;
        QWidget host;
        host.resize(800, 600);
        host.show();
        RunningDialog<bool> state;
        // The task runs up to its first suspension inside this call, so the dialog can be looked
        // up on the next line without pumping events.
        [[maybe_unused]] auto task = runRateLimit(&host, limits(c.daily), &state);
        auto* dialog = host.findChild<QWidget*>(QStringLiteral("rateLimitDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(labelText(dialog, "rateLimitTitle"), QString::fromUtf8(c.title));
        EXPECT_EQ(labelText(dialog, "rateLimitText"), QString::fromUtf8(c.text));
        EXPECT_EQ(labelText(dialog, "rateLimitResetText"), QString::fromUtf8(c.reset));
        const auto shown = analytics.named(QStringLiteral("ad_limit_dialog_shown"));
        // Has to stop the test on failure, because the next lines index the first entry.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(jsonString(shown[0]["limit_type"]), c.daily ? "daily" : "monthly");
        EXPECT_EQ(jsonString(shown[0]["source"]), "desktop_expense_drop");
        dialog->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return state.finished; }));
        EXPECT_FALSE(state.answer.has_value());
    }
}

TEST(RateLimitDialogTest, CloseLogsItsActionAndAClickOutsideClosesQuietly) {
    // One pass closes with the button and the other with a click on the scrim. Both must end the
    // task, but only the button may log an action.
    for (const bool byButton : {true, false}) {
        test::RecordedAnalytics analytics;
        QWidget host;
        host.resize(800, 600);
        host.show();
        RunningDialog<bool> state;
        [[maybe_unused]] auto task = runRateLimit(&host, limits(false), &state);
        auto* dialog = host.findChild<QWidget*>(QStringLiteral("rateLimitDialog"));
        // A click on the card itself keeps it open.
        QTest::mouseClick(dialog->findChild<QLabel*>(QStringLiteral("rateLimitTitle")), Qt::LeftButton);
        // Gives a close that the card click might have started the chance to finish; without it
        // the check below could pass too early.
        QApplication::processEvents();
        EXPECT_FALSE(state.finished);
        if (byButton) dialog->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        else clickOutside(dialog);
        ASSERT_TRUE(test::processEventsUntil([&] { return state.finished; }));
        EXPECT_EQ(analytics.count(QStringLiteral("ad_limit_dialog_shown")), 1);
        const auto actions = analytics.named(QStringLiteral("ad_limit_dialog_action"));
        // A click outside leaves the shown event without a matching action event, so the expected
        // count is one for the button and zero for the scrim.
        ASSERT_EQ(actions.size(), byButton ? 1u : 0u);
        if (byButton) {
            EXPECT_EQ(jsonString(actions[0]["action"]), "close");
            EXPECT_EQ(jsonString(actions[0]["limit_type"]), "monthly");
        }
        // Once the task has ended, the dialog is no longer among the host's children, so a later
        // search by name cannot pick up a closed one.
        EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("rateLimitDialog")), nullptr);
    }
}

TEST(AiServerBusyDialogTest, OnlyItsButtonsAnswer) {
    for (const bool retry : {true, false}) {
        QWidget host;
        host.resize(800, 600);
        host.show();
        RunningDialog<bool> state;
        [[maybe_unused]] auto task = runBusy(&host, &state);
        auto* dialog = host.findChild<QWidget*>(QStringLiteral("aiServerBusyDialog"));
        ASSERT_NE(dialog, nullptr);
        // Neither the scrim nor Escape may dismiss this dialog, unlike the rate limit dialog,
        // which closes on a click outside.
        clickOutside(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(state.finished);
        dialog->findChild<QPushButton*>(QLatin1String(retry ? "retryButton" : "proceedButton"))->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return state.finished; }));
        // An empty optional equals neither true nor false, so this also proves that an answer was
        // stored. Retry gives true and proceed gives false.
        EXPECT_EQ(state.answer, retry);
    }
}

// Both dialogs in the three languages, for a person to look at under the
// build folder.
TEST(AiRefusalDialogsScreenshotTest, RendersBothDialogs) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/ai_refusal"));
    // Succeeds when the folder already exists, so repeated runs write to the same place.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        QWidget host;
        host.resize(720, 560);
        host.show();
        RunningDialog<bool> limit;
        [[maybe_unused]] auto limitTask = runRateLimit(&host, limits(true), &limit);
        QApplication::processEvents();
        // Grabs the host instead of the dialog, so the picture shows the card and scrim in place
        // over the window.
        EXPECT_TRUE(host.grab().save(QStringLiteral("%1/rate_limit_%2.png").arg(folder, QLatin1String(code))));
        host.findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
        // The first dialog must be gone before the next one opens on the same host, or the second
        // picture could contain both.
        ASSERT_TRUE(test::processEventsUntil([&] { return limit.finished; }));
        RunningDialog<bool> busy;
        [[maybe_unused]] auto busyTask = runBusy(&host, &busy);
        QApplication::processEvents();
        EXPECT_TRUE(host.grab().save(QStringLiteral("%1/server_busy_%2.png").arg(folder, QLatin1String(code))));
        host.findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return busy.finished; }));
    }
}

}  // namespace
}  // namespace quillet
