#pragma once

#include "base/result.h"
#include "features/receipt/domain/text_recognizer.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CurrencyConfig;

// Reads the text of an image file through the native text recogniser on the
// "com.tallibo/text_recognition" channel, in the languages of the user's
// currency. A machine without a recogniser answers every call with a Failure.
class OcrService : public TextRecognizer {
public:
    static inline const QString kChannel = QStringLiteral("com.tallibo/text_recognition");
    static inline const QString kMethod = QStringLiteral("recognizeText");

    explicit OcrService(std::shared_ptr<const CurrencyConfig> currency);

    QCoro::Task<Result<OcrResult>> recognizeText(QString imagePath) const override;

    // "en-US" for dollars; "ja-JP", "en-US" for yen; "ko-KR", "en-US" otherwise.
    static QStringList languagesFor(const CurrencyConfig& currency);

private:
    std::shared_ptr<const CurrencyConfig> _currency;
};

}  // namespace quillet
