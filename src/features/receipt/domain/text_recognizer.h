#pragma once

#include "base/result.h"
#include "platform/state/provider.h"

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The text read from one image: one recognised line per line, "\n" between
// them; empty when nothing was recognised.
struct OcrResult {
    QString text;
};

// Reads the text of an image file.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    virtual QCoro::Task<Result<OcrResult>> recognizeText(QString imagePath) const = 0;
};

// Rebuilt whenever the currency changes, so the next call reads its languages.
// Bound in data/ocr_service.cpp.
extern const Provider<TextRecognizer> ocrServiceProvider;

}  // namespace quillet
