#pragma once

#include "features/announcement/domain/app_content_post.h"

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The start-up popup of one post, drawn over the window: its picture, kind
// chip, title and text scroll above the buttons, which stay in view. A post
// with an action (its detail included) gets the teal action button.
class AnnouncementPopupDialog {
public:
    // True only when the action button closed it; "Close", Escape and a
    // click beside the card give false.
    static QCoro::Task<bool> show(QWidget* context, AppContentPost post);

    static constexpr qreal kMaxHeightShare = 0.78;
    static constexpr int kImageMaxHeight = 210;
};

}  // namespace quillet
