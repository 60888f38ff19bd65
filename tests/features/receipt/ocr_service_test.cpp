/*
 * Checks how OcrService turns a picture path and a currency into one call on its method channel,
 * and how it turns the answer back into a Result. The handler is registered under the channel name
 * and not passed to the service, so whatever is installed when recognizeText runs plays the native
 * side. ChannelAnswer installs such a handler for its own lifetime and keeps the calls for the
 * test to read after awaiting the result.
 */
#include "features/receipt/data/ocr_service.h"

#include "core/currency/currency_config.h"
#include "platform/channel/method_channel.h"
#include "support/await_task.h"
#include "support/log_capture.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::awaitTask;

namespace {

// The native side as a test installs it: it keeps each call and answers
// with what the test says.
class ChannelAnswer {
public:
    explicit ChannelAnswer(QVariant answer) {
        // The handler captures this and writes to calls, so the object must stay in place until
        // the awaited call has ended. The destructor unregisters it, which keeps a later call from
        // reaching a dead object.
        MethodChannel::setHandler(OcrService::kChannel, [this, answer](QString method, QVariantMap arguments) -> QCoro::Task<QVariant> {
            calls.push_back({method, arguments});
            co_return answer;
        });
    }
    ~ChannelAnswer() { MethodChannel::setHandler(OcrService::kChannel, {}); }

    std::vector<std::pair<QString, QVariantMap>> calls;
};

}  // namespace

TEST(OcrServiceTest, AsksTheRecogniserInTheCurrencysLanguages) {
    struct Case {
        const char* currency;
        QStringList languages;
        const char* script;
    };
    const Case cases[] = {
        {"KRW", {QStringLiteral("ko-KR"), QStringLiteral("en-US")}, "korean"},
        {"JPY", {QStringLiteral("ja-JP"), QStringLiteral("en-US")}, "japanese"},
        {"USD", {QStringLiteral("en-US")}, "latin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        // A new channel for each case starts with no calls, so the size of 1 below counts this
        // case alone.
        ChannelAnswer channel(QStringLiteral("합계 12,000\nTOTAL"));
        const OcrService service(CurrencyConfig::fromCode(QString::fromLatin1(c.currency)));
        const Result<OcrResult> result = awaitTask(service.recognizeText(QStringLiteral("/tmp/r.jpg")));
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.value().text, QStringLiteral("합계 12,000\nTOTAL"));
        ASSERT_EQ(channel.calls.size(), 1u);
        EXPECT_EQ(channel.calls[0].first, QStringLiteral("recognizeText"));
        const QVariantMap& arguments = channel.calls[0].second;
        // A QVariantMap keeps its keys sorted, so this comparison does not depend on insertion
        // order, and it fails on an extra argument as well as on a missing one.
        EXPECT_EQ(arguments.keys(), (QStringList{QStringLiteral("imagePath"), QStringLiteral("languages"), QStringLiteral("script")}));
        EXPECT_EQ(arguments.value(QStringLiteral("imagePath")).toString(), QStringLiteral("/tmp/r.jpg"));
        EXPECT_EQ(arguments.value(QStringLiteral("languages")).toStringList(), c.languages);
        EXPECT_EQ(arguments.value(QStringLiteral("script")).toString(), QString::fromLatin1(c.script));
    }
}

TEST(OcrServiceTest, NothingRecognisedIsAnEmptySuccess) {
    // The braces matter: with parentheses, this line would declare a function instead of an
    // object.
    ChannelAnswer channel{QVariant()};
    test::LogCapture log;
    const OcrService service(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    const Result<OcrResult> result = awaitTask(service.recognizeText(QStringLiteral("/tmp/blank.jpg")));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_TRUE(result.value().text.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[OcrService] result: 0 chars (KRW)")));
}

TEST(OcrServiceTest, ARecogniserThatIsMissingOrAnswersNoTextFails) {
    const OcrService service(CurrencyConfig::fromCode(QStringLiteral("USD")));
    // An empty handler leaves the channel with nobody to answer.
    MethodChannel::setHandler(OcrService::kChannel, {});
    test::LogCapture log;
    const Result<OcrResult> missing = awaitTask(service.recognizeText(QStringLiteral("/tmp/r.jpg")));
    EXPECT_EQ(missing.message(), QStringLiteral("텍스트 인식에 실패했습니다"));
    EXPECT_TRUE(log.contains(QStringLiteral("[OcrService] error: No implementation found")));

    // A list is neither null nor text. Null counts as an empty success, but this must give the
    // same failure message as the absent handler.
    ChannelAnswer channel(QVariantList{1, 2});
    EXPECT_EQ(awaitTask(service.recognizeText(QStringLiteral("/tmp/r.jpg"))).message(), QStringLiteral("텍스트 인식에 실패했습니다"));
}
