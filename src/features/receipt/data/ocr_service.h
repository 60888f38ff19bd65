#pragma once

#include "base/result.h"
#include "platform/state/provider.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CurrencyConfig;

// The text read from one image: one recognised line per line, "\n" between
// them; empty when nothing was recognised.
struct OcrResult {
    QString text;
};

// Reads the text of an image file through the native text recogniser on the
// "com.tallibo/text_recognition" channel, in the languages of the user's
// currency. A machine without a recogniser answers every call with a Failure.
class OcrService {
public:
    static inline const QString kChannel = QStringLiteral("com.tallibo/text_recognition");
    static inline const QString kMethod = QStringLiteral("recognizeText");

    explicit OcrService(std::shared_ptr<const CurrencyConfig> currency);

    QCoro::Task<Result<OcrResult>> recognizeText(QString imagePath) const;

    // "en-US" for dollars; "ja-JP", "en-US" for yen; "ko-KR", "en-US" otherwise.
    static QStringList languagesFor(const CurrencyConfig& currency);

private:
    std::shared_ptr<const CurrencyConfig> _currency;
};

// Rebuilt whenever the currency changes, so the next call reads its languages.
extern const Provider<OcrService> ocrServiceProvider;

}  // namespace quillet
