#pragma once

#include "models/parsed_expense_data.h"

#include <QString>

#include <memory>
#include <optional>

namespace quillet {

// One outcome of the AI reading of a queue item: a payment found in it, or
// the item's failure or discard. An image or text with several payments
// gives one result each; the second and further ones carry the ids
// "<item id>_1", "<item id>_2", ... and name their item in `sourceItemId`,
// so that a page can tell a further payment of a queued item from a result
// whose item was deleted meanwhile.
struct BatchAnalysisResult {
    QString itemId;
    QString sourceItemId;
    std::optional<QString> imagePath;  // image items only
    bool success = false;
    std::shared_ptr<const ParsedExpenseData> parsedData;  // only with success
    std::optional<QString> ocrText;                       // text items only
    std::optional<QString> errorMessage;                  // the stored failure text
    bool isRateLimited = false;
    // The source is no payment: the page discards the item.
    bool isNonPayment = false;
};

}  // namespace quillet
