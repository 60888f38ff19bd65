#pragma once

#include "features/expense_image/data/expense_attachment_list_cache.h"
#include "features/expense_image/domain/expense_attachment.h"
#include "models/expense.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

class ProviderContainer;

// What the image strip under an expense row shows: at most three local
// thumbnails, each with the viewer page it opens, and how many images the
// expense has in all.
struct ExpenseListImageLoad {
    struct Tile {
        QString path;
        int page = 0;  // the receipt is page 0 when it counts, memos follow
    };
    QList<Tile> tiles;
    int total = 0;
    bool receiptCounts = false;
    QList<ExpenseAttachment> memos;  // every photo memo of the expense, also those without a tile
};

// Loads the strip of one row. Photo memos come from one lookup per ledger
// and data version (ExpenseAttachmentListCache), thumbnails from the image
// lookup, restored from the backend when not here.
class ExpenseListImageLoader {
public:
    static constexpr int kMaxTiles = 3;

    // "<imagePath>|<cloudId>|<version>", a missing value written "null".
    static QString reloadKey(const Expense& expense, int version);
    static QCoro::Task<ExpenseListImageLoad> load(ProviderContainer& container, Expense expense,
                                                  std::optional<QString> groupId);
    // Whether expense screens show image previews (the settings' switch).
    static bool previewEnabled(ProviderContainer& container);
    // Every live photo memo of the ledger, grouped by expense.
    static ExpenseAttachmentListCache::Loader allAttachments(ProviderContainer& container,
                                                             const std::optional<QString>& groupId);
};

}  // namespace quillet
