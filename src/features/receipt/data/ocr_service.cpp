/*
 * Sends an image path to the platform's text recogniser over a method channel and returns the text
 * it finds. The currency given at construction selects the languages and the script sent along.
 * Errors thrown during the call, including an answer of the wrong type, are logged and returned as
 * a Failure.
 */
#include "features/receipt/data/ocr_service.h"

#include "base/log.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/recognition/recognition_script.h"
#include "platform/channel/method_channel.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr auto kOcrServiceTag = u"OcrService";

// The code in the result line: the three the recogniser knows languages for.
QString logCodeOf(const CurrencyConfig& currency) {
    const QString code = currency.code();
    // Mirrors the fallback in languagesFor(): EUR is logged as KRW because it is read with the
    // Korean language list.
    return code == QLatin1String("USD") || code == QLatin1String("JPY") ? code : QStringLiteral("KRW");
}

}  // namespace

OcrService::OcrService(std::shared_ptr<const CurrencyConfig> currency) : _currency(std::move(currency)) {}

QStringList OcrService::languagesFor(const CurrencyConfig& currency) {
    const QString code = currency.code();
    if (code == QLatin1String("USD")) return {QStringLiteral("en-US")};
    if (code == QLatin1String("JPY")) return {QStringLiteral("ja-JP"), QStringLiteral("en-US")};
    return {QStringLiteral("ko-KR"), QStringLiteral("en-US")};
}

QCoro::Task<Result<OcrResult>> OcrService::recognizeText(QString imagePath) const {
    // A local owner, so the currency stays valid for the log line after the suspension even if the
    // service is gone.
    const std::shared_ptr<const CurrencyConfig> currency = _currency;
    QVariantMap arguments{{QStringLiteral("imagePath"), imagePath},
                          {QStringLiteral("languages"), languagesFor(*currency)},
                          {QStringLiteral("script"), recognitionScriptFor(*currency)}};
    std::exception_ptr failure;
    try {
        const MethodChannel channel(kChannel);
        const QVariant answer = co_await channel.invokeMethod(kMethod, std::move(arguments));
        // A null answer is accepted and becomes an empty text, so it counts as a success with 0
        // characters. A number or a map is an error.
        if (answer.isValid() && !answer.isNull() && answer.typeId() != QMetaType::QString)
            throw PlatformChannelError("the recogniser's answer is not a text");
        OcrResult result{answer.toString()};
        // The count only: the text is a receipt's and never logged.
        log::info(kOcrServiceTag, QStringLiteral("result: %1 chars (%2)").arg(result.text.size()).arg(logCodeOf(*currency)));
        co_return Success<OcrResult>{std::move(result)};
    } catch (...) {
        failure = std::current_exception();
    }
    log::warning(kOcrServiceTag, QStringLiteral("error: ") + describeException(failure));
    co_return Failure(QStringLiteral("텍스트 인식에 실패했습니다"), failure);
}

// The currency is watched, so a change of currency leads to a new service with the matching
// languages.
const Provider<TextRecognizer> ocrServiceProvider{
    [](Ref& ref) -> std::shared_ptr<TextRecognizer> { return std::make_shared<OcrService>(ref.watch(currencyConfigProvider)); }, QStringLiteral("ocrServiceProvider")};

}  // namespace quillet
