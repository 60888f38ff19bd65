#pragma once

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// Reading what the model wrote. The model answers in prose that holds JSON
// somewhere; these dig the JSON out and forgive the trailing commas models
// like to leave.
namespace GeminiReplyText {

// "candidates"[0]."content"."parts"[0]."text" of a reply in the model's
// answer format; none when "candidates" or "parts" is missing or empty.
// Throws on members of the wrong type.
std::optional<QString> extractText(const Json& reply);

// Every ",<blanks>}" becomes "}", then every ",<blanks>]" becomes "]".
QString removeTrailingCommas(const QString& text);

// The payments in the text: the objects with an amount above 0 of the
// stretch from the first "[" to the last "]", else the one object from the
// first "{" to the last "}" when its amount is above 0. Anything that does
// not decode gives an empty list (and a log line without the text itself).
QList<Json> extractPaymentObjects(const QString& text);

// The one object from the first "{" to the last "}"; throws Error when
// there is none or it does not decode.
Json extractObject(const QString& text);

}  // namespace GeminiReplyText

}  // namespace quillet
