/*
 * Shows the recommended update prompt on an overlay and reports through `onClosed` when it is
 * over. The upper part is assembled from whichever of image, title and message the configuration
 * holds and sits in a scroll area with a height cap; the two buttons stay outside it and so remain
 * in place while a long message scrolls. Either button closes the overlay, its destruction resumes
 * show(), and the callback runs last.
 */
#include "features/app_update/presentation/widgets/recommended_update_dialog.h"

#include "features/app_update/presentation/widgets/update_texts.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "widgets/capped_scroll_area.h"
#include "widgets/network_image_view.h"
#include "widgets/dialog_overlay.h"
#include "widgets/until_destroyed.h"
#include "widgets/url_launcher.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The texts can come from the configuration, so they are shown as plain text: a "<b>" in a message
// appears as typed. Word wrap lets a long line grow downwards instead of widening the card.
QLabel* recommendedTextLabel(const QString& text, const char* name, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

// `config` and `onClosed` are held by value in the coroutine frame, so they are still valid after
// the wait. `container` is a reference used by the "Update Now" handler and must outlive the
// dialog.
QCoro::Task<void> RecommendedUpdateDialog::show(QWidget* context, ProviderContainer& container, AppUpdateConfig config,
                                                std::function<void()> onClosed) {
    QWidget* host = context ? context->window() : nullptr;
    // With no window nothing can be shown, yet the callback still runs, so a caller that waits for
    // it is not left hanging.
    if (!host) {
        if (onClosed) onClosed();
        co_return;
    }
    QPointer<DialogOverlay> overlay = new DialogOverlay(host, QStringLiteral("recommendedUpdateDialog"));
    QVBoxLayout* card = overlay->cardLayout();
    card->setSpacing(12);

    // The upper part scrolls when a long message would pass three quarters
    // of the window.
    auto* scroll = new CappedScrollArea(std::max(80, int(host->height() * 0.75) - 150), overlay->card());
    // The cap above leaves 150 pixels of the three quarters for the rest of the card and never
    // drops below 80: a window 800 high gives 600 - 150 = 450, one 300 high gives 225 - 150 = 75,
    // raised to 80. This widget starts without a parent and is handed to the scroll area once its
    // column is filled.
    auto* upper = new QWidget;
    auto* column = new QVBoxLayout(upper);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An empty string counts as missing, so a blank field leaves neither an empty label nor a gap.
    const bool image = config.recommendedImageUrl && !config.recommendedImageUrl->isEmpty();
    const bool title = config.recommendedTitle && !config.recommendedTitle->isEmpty();
    const bool message = config.recommendedMessage && !config.recommendedMessage->isEmpty();
    if (image) {
        auto* picture = new NetworkImageView(200, /*showsProgress=*/true, upper);
        picture->setObjectName(QStringLiteral("recommendedUpdateImage"));
        picture->setAddress(*config.recommendedImageUrl);
        column->addWidget(picture);
        column->addSpacing(12);
    }
    if (title) {
        column->addWidget(recommendedTextLabel(*config.recommendedTitle, "recommendedUpdateTitle",
                                               QStringLiteral("font-size: 18px; font-weight: 700;"), upper));
        // The gap belongs between title and message, so a title alone adds none.
        if (message) column->addSpacing(8);
    }
    if (message) {
        column->addWidget(recommendedTextLabel(*config.recommendedMessage, "recommendedUpdateMessage",
                                               QStringLiteral("color: %1;").arg(AppColors::of(host).textSecondary.name()), upper));
    }
    // The default line appears only when all three are missing; an image alone is enough to
    // suppress it.
    if (!image && !title && !message) {
        column->addWidget(recommendedTextLabel(updateTexts::recommendedDefaultLine(), "recommendedUpdateDefault",
                                               QStringLiteral("font-size: 16px; font-weight: 600;"), upper));
    }
    scroll->setWidget(upper);
    card->addWidget(scroll);

    auto* update = new QPushButton(updateTexts::updateNow(), overlay->card());
    update->setObjectName(QStringLiteral("recommendedUpdateNowButton"));
    update->setCursor(Qt::PointingHandCursor);
    update->setMinimumHeight(44);
    update->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; font-weight: 600; }")
                              .arg(AppColors::primary.name()));
    auto* later = new QPushButton(updateTexts::later(), overlay->card());
    later->setObjectName(QStringLiteral("recommendedUpdateLaterButton"));
    later->setFlat(true);
    later->setCursor(Qt::PointingHandCursor);
    card->addWidget(update);
    card->addWidget(later);
    // The store page is opened only if the launcher says it can be; the dialog closes in both
    // cases.
    QObject::connect(update, &QPushButton::clicked, overlay, [overlay, &container] {
        const QUrl store(AppUpdateConfig::storeUrl());
        UrlLauncher& launcher = *container.read(urlLauncherProvider);
        if (launcher.canLaunch(store)) launcher.launch(store);
        if (overlay) overlay->closeOverlay();
    });
    QObject::connect(later, &QPushButton::clicked, overlay, [overlay] { overlay->closeOverlay(); });
    overlay->fit();
    update->setFocus();
    // Everything after this line runs only once the overlay is destroyed, so the callback never
    // finds the dialog still on screen.
    co_await untilDestroyed(overlay.data());
    if (onClosed) onClosed();
}

}  // namespace quillet
