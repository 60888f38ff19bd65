#pragma once

#include "base/json.h"

#include <QString>

namespace quillet {

// The text requests of the AI proxy. The image request is not one of them:
// it always sends "payment_vision".
enum class GeminiRequestType { paymentParse, notificationParse, aiReport, importRecipe };

inline QString wireValue(GeminiRequestType type) {
    switch (type) {
    case GeminiRequestType::paymentParse: return QStringLiteral("payment_parse");
    case GeminiRequestType::notificationParse: return QStringLiteral("notification_parse");
    case GeminiRequestType::aiReport: return QStringLiteral("ai_report");
    case GeminiRequestType::importRecipe: break;
    }
    return QStringLiteral("import_recipe");
}

// One text of a batch; the proxy echoes the id with its result.
struct BatchRequestItem {
    QString id;
    QString text;

    Json toJson() const { return Json{{"id", id}, {"text", text}}; }
};

}  // namespace quillet
