#pragma once

#include "features/batch/domain/batch_image_item.h"

#include <QScrollArea>

#include <functional>
#include <optional>

namespace quillet {

// The right pane of the queue page: what was read from the item in focus,
// its image decoded at the pane's width, merged captures and the text read.
class BatchQueuePreviewPanel : public QScrollArea {
public:
    explicit BatchQueuePreviewPanel(QWidget* parent = nullptr);

    std::function<void()> onEnterManually;

    // Nothing in focus shows the hint to pick an item.
    void render(const std::optional<BatchImageItem>& item, const QString& currencySymbol);

private:
    QWidget* buildItem(const BatchImageItem& item, const QString& currencySymbol);
    QWidget* imageOf(const std::optional<QString>& path, int width, int placeholderHeight);
};

}  // namespace quillet
