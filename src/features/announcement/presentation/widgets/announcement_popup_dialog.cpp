/*
 * Builds a modal-style card over the asking widget's window and suspends until that card is
 * destroyed. The picture, chip, title and text go into a scroll area with a capped height, and the
 * buttons are added below it, outside the scrolling part. The answer travels through a shared flag
 * that only the action button sets, so any other way of closing yields false.
 */
#include "features/announcement/presentation/widgets/announcement_popup_dialog.h"

#include "features/announcement/presentation/widgets/announcement_style.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/capped_scroll_area.h"
#include "widgets/dialog_overlay.h"
#include "widgets/network_image_view.h"
#include "widgets/plain_label.h"
#include "widgets/until_destroyed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

namespace {

// Room under the upper part: the card's margins, the two buttons and the gaps.
constexpr int kPopupButtonsHeight = 150;

QLabel* popupCentredLabel(const QString& text, const QString& objectName, QWidget* parent, int pixelSize,
                          QFont::Weight weight = QFont::Normal) {
    QLabel* label = plainLabel(text, objectName, parent, pixelSize, weight);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

}  // namespace

QCoro::Task<bool> AnnouncementPopupDialog::show(QWidget* context, AppContentPost post) {
    QWidget* host = context ? context->window() : nullptr;
    // Without a window there is nothing to draw over, so the caller gets the same answer as for a
    // closed popup.
    if (!host) co_return false;
    QPointer<DialogOverlay> overlay = new DialogOverlay(host, QStringLiteral("announcementPopupDialog"));
    overlay->setCardMaximumHeightShare(kMaxHeightShare);
    QVBoxLayout* card = overlay->cardLayout();
    card->setSpacing(10);

    // The upper part gets what the card's share of the window leaves after the buttons: a window
    // 1000 high gives about 780 - 150 = 630. A window 250 high would leave 45, which is raised to
    // 80 so that some content stays visible.
    auto* scroll = new CappedScrollArea(std::max(80, int(host->height() * kMaxHeightShare) - kPopupButtonsHeight), overlay->card());
    auto* upper = new QWidget;
    auto* column = new QVBoxLayout(upper);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // A missing or empty address adds no widget, so the column keeps no gap for a picture.
    if (post.imageUrl && !post.imageUrl->isEmpty()) {
        auto* picture = new NetworkImageView(kImageMaxHeight, /*showsProgress=*/false, upper);
        picture->setObjectName(QStringLiteral("announcementPopupImage"));
        picture->setCornerRadius(12);
        picture->setAddress(*post.imageUrl);
        column->addWidget(picture);
    }
    auto* chipRow = new QHBoxLayout;
    chipRow->addStretch(1);
    chipRow->addWidget(announcementKindChip(post.kind, QStringLiteral("announcementPopupChip"), upper));
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    column->addWidget(popupCentredLabel(post.title, QStringLiteral("announcementPopupTitle"), upper, 18, QFont::Bold));
    // The body wins when it has text; otherwise the summary stands in. If both are missing or
    // empty, no label is added.
    const QString text = post.body && !post.body->isEmpty() ? *post.body : post.summary.value_or(QString());
    if (!text.isEmpty()) {
        QLabel* body = popupCentredLabel(text, QStringLiteral("announcementPopupText"), upper, 14);
        body->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(host).textSecondary)));
        column->addWidget(body);
    }
    scroll->setWidget(upper);
    card->addWidget(scroll);

    // The flag is shared because it is written in the button's handler and read after the overlay,
    // with its buttons and connections, is gone.
    auto pressed = std::make_shared<bool>(false);
    QPushButton* action = nullptr;
    if (post.action.type != AppContentActionType::none) {
        action = new QPushButton(announcementCtaText(post.ctaLabel), overlay->card());
        action->setObjectName(QStringLiteral("announcementPopupAction"));
        action->setCursor(Qt::PointingHandCursor);
        action->setMinimumHeight(44);
        action->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                                             "font-size: 15px; font-weight: 600; }")
                                  .arg(cssColour(AppColors::primary)));
        // The flag is set before the overlay closes, so it already holds the answer when the
        // coroutine resumes.
        QObject::connect(action, &QPushButton::clicked, overlay, [overlay, pressed] {
            *pressed = true;
            if (overlay) overlay->closeOverlay();
        });
        card->addWidget(action);
    }
    auto* close = new QPushButton(tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")), overlay->card());
    close->setObjectName(QStringLiteral("announcementPopupClose"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setMinimumHeight(36);
    // Leaves the flag untouched, and so ends in false.
    QObject::connect(close, &QPushButton::clicked, overlay, [overlay] {
        if (overlay) overlay->closeOverlay();
    });
    card->addWidget(close);
    // Fitted once the content is complete. The focus then goes to the action button, or to the
    // close button when the post has no action.
    overlay->fit();
    (action ? action : close)->setFocus();
    // Past this point the overlay and its children no longer exist; only the shared flag may be
    // used.
    co_await untilDestroyed(overlay.data());
    co_return *pressed;
}

}  // namespace quillet
