#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// The desktop's native text recogniser: Tesseract with the Korean, Japanese
// and English language data that Debian ships. It answers the
// "com.tallibo/text_recognition" channel once installed.
class TesseractTextRecognizer {
public:
    // Registers the channel's handler when Tesseract and at least the English
    // data are present; false (and no handler) otherwise.
    static bool install();

    // Tesseract's language codes for the channel's ("ko-KR" -> "kor"...),
    // joined with "+", keeping only those whose data is installed.
    static QString tesseractLanguages(const QStringList& languages);
    // Reads the image file; lines joined by "\n", blank lines dropped. Throws
    // std::runtime_error when the image cannot be read or the engine fails.
    // Blocking: run it off the user-interface thread.
    static QString recognize(const QString& imagePath, const QStringList& languages);
};

}  // namespace quillet
