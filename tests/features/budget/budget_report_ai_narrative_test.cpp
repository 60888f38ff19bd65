// The budget report's AI report end to end: the real coordinator, the AI
// client and the development backend's narrative, filled with the payload's numbers.
#include "features/budget/presentation/desktop/budget_report_screen.h"

#include "features/ai_report/domain/ai_report_payload_builder.h"
#include "support/dev_backend_fixture.h"
#include "support/qt_printers.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "features/ai_report/presentation/desktop/ai_report_sheet.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "gemini_proxy_backend.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/device/connectivity_service.h"
#include "services/gemini_service.h"
#include "services/gemini_service_provider.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include "budget_test_env.h"
#include "deferred_report_source.h"

#include <QApplication>

namespace quillet {
namespace {

// Dated at noon local time, which keeps the expense well inside its day when the milliseconds are
// turned back into a date.
Expense narrativeSpend(double amount, QDate day, const char* category) {
    Expense expense;
    expense.store = QStringLiteral("Mart");
    expense.amount = amount;
    expense.date = QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch();
    expense.categoryId = QString::fromLatin1(category);
    return expense;
}

// Fixture that leaves the AI path in place from the coordinator to the development backend, and
// fixes only what goes into it: the report's source, the connectivity, and the expenses and date
// the payload is built from.
class BudgetReportAiNarrativeTest : public test::DevBackendFixture {
protected:
    // The order matters: the base fixture comes first, then the client, then the ports that point
    // to it, and last the container, whose override takes a copy of the ports. A port set after
    // that copy would not reach the service.
    void SetUp() override {
        DevBackendFixture::SetUp();
        AppTheme::apply(*qApp, false);
        client = signedInClient(QStringLiteral("budget-ai@example.com"));
        // A raw pointer: the client stays owned by the fixture and has to outlive the container
        // that uses it. The member order sees to that, as the container is declared later and so
        // destroyed earlier.
        ports.backend = client.get();
        ports.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        source->cycles = test::ok(QList<BudgetCycle>{test::monthCycle(2025, 2), test::monthCycle(2025, 3)});
        source->review = [](const BudgetCycle&) {
            MonthlyReviewEntity review;
            review.totalBudget = 300000;
            // Equals the sum of the two expenses in the payload, 12,000 + 52,000, so the report
            // and the narrative speak of the same amount.
            review.totalSpent = 64000;
            return Result<MonthlyReviewEntity>(test::ok(review));
        };
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            budgetReportSourceProvider.overrideWith(
                [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
                    std::shared_ptr<BudgetReportSource> held = source;
                    co_return held;
                }),
            dashboardViewModelProvider.overrideWith([](Ref&) { return std::make_shared<DashboardViewModel>(DashboardServices{}); }),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
            connectivityServiceProvider.overrideWith([](Ref&) {
                auto fake = std::make_unique<FakeConnectivitySource>();
                fake->kinds = QStringList{QStringLiteral("wifi")};
                return std::make_shared<ConnectivityService>(std::move(fake));
            }),
            geminiServicePortsProvider.overrideWithValue(std::make_shared<GeminiServicePorts>(ports)),
            aiReportPayloadBuilderProvider.overrideWithValue([this](AiReportRequest request) -> QCoro::Task<AiReportPayload> {
                // Calls the production payload builder with fixed expenses; the cycle, the label
                // for the rest and the budget come from the request, that is from the screen.
                AiReportPayloadArgs args;
                // Any id other than food gets the café name, which is enough for the two
                // categories used here.
                args.nameOf = [](const QString& id) { return id == QLatin1String("food") ? QStringLiteral("식비") : QStringLiteral("카페"); };
                args.currencyUnit = QStringLiteral("원");
                args.cycle = request.cycle;
                args.otherLabel = request.otherLabel;
                args.expenses = {narrativeSpend(12000, {2025, 3, 8}, "cafe"), narrativeSpend(52000, {2025, 3, 5}, "food")};
                args.locale = QStringLiteral("ko");
                args.budgetAmount = request.budgetAmount;
                args.now = clock.now();
                co_return buildAiReportPayload(args);
            }),
        });
    }

    test::ScopedLanguage english{AppLanguage::English};
    // 10 March leaves 31 - 10 = 21 days of the cycle, the count the narrative names.
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(12, 0))};
    std::unique_ptr<BackendClient> client;
    GeminiServicePorts ports;
    std::shared_ptr<test::DeferredReportSource> source = std::make_shared<test::DeferredReportSource>();
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(BudgetReportAiNarrativeTest, TheReportShowsTheBackendsNarrativeWithThePayloadsNumbers) {
    auto screen = std::make_unique<BudgetReportScreen>(*container, nullptr, BudgetReportScreen::Options{});
    // Loads the report in rounds, since releasing one answer may bring up the next request. The
    // sheet is opened only after that, when the request can carry the cycle and the budget.
    for (int i = 0; i < 3; ++i) {
        source->releaseAll();
        QCoreApplication::processEvents();
    }
    screen->openAiReportSheet();
    auto* sheet = screen->findChild<AiReportSheet*>();
    ASSERT_TRUE(sheet);
    // The narrative arrives asynchronously, so the test waits for an amount only the finished text
    // holds, and prints the text it did get on failure.
    ASSERT_TRUE(test::processEventsUntil([&] { return sheet->narrativeText().contains(QStringLiteral("64,000원")); }))
        << sheet->narrativeText().toStdString();
    // Worked from the payload: 64,000 of 300,000 is 21.3 %, shown as 21 %; food is 52,000 of
    // 64,000, or 81 %; the 236,000 left over 21 days gives 11,238 a day.
    EXPECT_EQ(sheet->narrativeText(),
              "예산의 21%를 썼어요\n"
              "이번 주기에 64,000원을 써서 예산의 21%를 사용했어요.\n"
              "식비 지출이 81%로 가장 많아요.\n"
              "남은 21일 동안 하루 지출을 점검해 보세요.\n"
              "· 하루 11,238원 안에서 써 보세요.\n"
              "· 작은 지출도 빠짐없이 기록해 보세요.");
    // One report must cost one request. Its locale is ko although the interface is English here,
    // because it is taken from the payload and not from the app language.
    const auto& requests = devbackend::GeminiProxyBackend::of(backend()).requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["locale"], "ko");
}

}  // namespace
}  // namespace quillet
