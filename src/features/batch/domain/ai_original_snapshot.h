#pragma once

#include "features/batch/domain/batch_image_item.h"

namespace quillet {

// Keeps the AI's first reading on a queue item (its AI amount, date, time,
// store and category) before the user edits it, so that the decision logged
// at save time can compare the two.
class AiOriginalSnapshot {
public:
    // Fills the AI values that are still absent from the parsed data; values
    // already kept stay. An item without parsed data, or one the user edited
    // after its first reading was lost, comes back unchanged.
    static BatchImageItem preserve(const BatchImageItem& item);
};

}  // namespace quillet
