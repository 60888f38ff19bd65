// The AI report sheet in its six states over a payload with every card,
// light and dark, in the three languages, rendered under the build folder
// for a person to look at. Outside Korean no Korean shows but the user's
// category names.
#include "features/ai_report/presentation/desktop/ai_report_sheet.h"

#include "core/currency/currency_formatter.h"
#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "support/database_test_env.h"
#include "support/held_calls.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include "ai_report_full_payload.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::HeldCalls;

const AiReportKey kScreenshotYear{QStringLiteral("personal"), QStringLiteral("budget_cycle"), QStringLiteral("2025-01-01"),
                                  QStringLiteral("2025-12-31")};

// The fingerprint comes from the payload that was sent, so a finished report matches that payload
// until a changed one is requested. The section keys are the same in the three languages; only the
// text differs.
AiReportEntity screenshotNarrative(AppLanguage language, const QString& fingerprint) {
    AiReportEntity report;
    report.fingerprint = fingerprint;
    switch (language) {
    case AppLanguage::Korean:
        report.headline = QStringLiteral("예산의 절반 조금 넘게 썼어요");
        report.sections = {{"main", "올해 식비가 가장 많이 늘었어요."}, {"notable", "11월에 쇼핑 한 건이 컸어요."},
                           {"action", "남은 기간은 외식을 줄여 보세요."}};
        report.tips = {"장보기 목록을 미리 써 보세요.", "작은 지출도 빠짐없이 기록해 보세요."};
        break;
    case AppLanguage::Japanese:
        report.headline = QStringLiteral("予算の半分を少し超えました");
        report.sections = {{"main", "今年は食費が一番増えました。"}, {"notable", "11月の買い物が1件大きかったです。"},
                           {"action", "残りの期間は外食を控えましょう。"}};
        report.tips = {"買い物リストを先に作りましょう。", "小さな支出も記録しましょう。"};
        break;
    case AppLanguage::English:
        report.headline = QStringLiteral("A little over half the budget used");
        report.sections = {{"main", "Food grew the most this year."}, {"notable", "One shopping trip in November stood out."},
                           {"action", "Eat out less for the rest of the cycle."}};
        report.tips = {"Write a shopping list first.", "Log the small things too."};
        break;
    }
    return report;
}

// Each language and theme gets a new coordinator and sheet, and the six states are reached one
// after another on that pair. The order matters: a request or save moved elsewhere would picture
// another state under the wrong name.
TEST(AiReportSheetScreenshotTest, RendersTheSixStatesWithEveryCardLightAndDarkInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/ai_report"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // These lists share one index with kScreenshotLanguages and must keep its order. The scales
    // bring amounts to a usual size for the currency: 300000 in won becomes 30000 in yen and 300
    // in dollars.
    const char* const currencies[] = {"KRW", "JPY", "USD"};
    const char* const units[] = {"원", "円", "$"};
    const char* const locales[] = {"ko", "ja", "en"};
    const double scales[] = {1.0, 0.1, 0.001};
    QStringList userData = test::fullReportCategoryNames();
    int index = 0;
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        const int at = index++;
        // Must come before the payload and the sheet are built, and lasts until the end of this
        // loop step.
        test::ScopedLanguage scoped(language);
        const AiReportPayload payload = buildAiReportPayload(
            test::fullReportArgs(QString::fromLatin1(locales[at]), QString::fromUtf8(units[at]), scales[at]));
        auto formatter = std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QString::fromLatin1(currencies[at])));
        for (const bool dark : {false, true}) {
            AppTheme::apply(*qApp, dark);
            // Declared before the coordinator, as is failure, so both outlive the coroutine that
            // refers to them.
            HeldCalls held;
            std::optional<QString> failure;
            AiReportCoordinatorPorts ports;
            const AppLanguage shown = language;
            // The coroutine reaches its captures through this lambda, which moves into the
            // coordinator with ports, so the coordinator must outlive a call still waiting at the
            // gate. failure is read after the gate and so has the value set by the time of
            // release.
            ports.narrate = [&held, &failure, shown](AiReportPayload sent) -> QCoro::Task<Result<AiReportEntity>> {
                HeldCalls::Awaiter gate = held.wait(QStringLiteral("narrate"));
                co_await gate;
                if (failure) co_return Failure(*failure);
                co_return Success<AiReportEntity>{screenshotNarrative(shown, sent.fingerprint)};
            };
            auto coordinator = std::make_shared<AiReportCoordinator>(AdServiceReportAdGate{}, std::move(ports));
            AiReportSheet sheet(coordinator, formatter, [] {});
            sheet.show();
            std::vector<std::shared_ptr<test::TaskProbe<void>>> runs;
            // processEvents() alone can leave deferred deletes waiting, so they are sent by hand
            // to get replaced widgets out of the picture. It takes several rounds because handling
            // one event can post another.
            const auto settle = [] {
                for (int i = 0; i < 4; ++i) {
                    QApplication::processEvents();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
            };
            const auto save = [&](const char* state) {
                settle();
                // The height depends on the text now shown, so it is asked for after one settle,
                // and a second lays out the new size before the grab.
                sheet.resize(AiReportSheet::kMaxWidth, sheet.page()->heightForWidth(AiReportSheet::kMaxWidth) + 24);
                settle();
                const QString name = QStringLiteral("%1/ai_report_%2_%3_%4.png")
                                         .arg(folder, QString::fromLatin1(state), dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              QString::fromLatin1(code));
                // A failed ASSERT leaves only this lambda, so the remaining states are still
                // tried.
                ASSERT_TRUE(sheet.grab().toImage().save(name));
                if (language != AppLanguage::Korean)
                    EXPECT_EQ(test::koreanOutsideUserData(sheet, userData), QStringList()) << state << code;
            };
            save("idle");
            // Keeps narrate waiting at its gate, so the sheet can be saved before an answer
            // arrives.
            held.held = true;
            runs.push_back(test::startTask(coordinator->request(kScreenshotYear, payload)));
            settle();
            save("narrating");
            // The first call is still held when the report is cleared and asked for again.
            coordinator->clear();
            runs.push_back(test::startTask(coordinator->request(kScreenshotYear, payload)));
            save("ad_pending");
            held.releaseAll();
            settle();
            AiReportPayload changed = payload;
            // Only the fingerprint differs, which is enough to make the loaded report stale.
            changed.fingerprint += QStringLiteral(":changed");
            runs.push_back(test::startTask(coordinator->request(kScreenshotYear, changed)));
            save("loaded_stale");
            // Set before regenerate() starts, so the next narrate call ends in this error.
            failure = QStringLiteral("AI_SERVER_BUSY");
            held.held = false;
            runs.push_back(test::startTask(coordinator->regenerate(kScreenshotYear, payload)));
            save("failed");
            coordinator->markIneligible(AiReportIneligibleReason::noBudget, kScreenshotYear);
            save("ineligible");
        }
    }
    // The loop ends in dark, and the application object is shared with later tests in the same
    // process.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
