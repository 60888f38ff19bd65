/*
 * Draws a round picture into the label's pixmap: a placeholder first, then the loaded image once
 * the loader delivers one. Each change of address goes back to the placeholder, so the previous
 * account's picture does not linger while the new one loads.
 */
#include "features/account/presentation/desktop/account_avatar.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/network_image_loader.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace quillet {

AccountAvatar::AccountAvatar(int diameter, QWidget* parent)
    : QLabel(parent), _diameter(diameter), _loader(new NetworkImageLoader(kMaxImageBytes, this)) {
    setFixedSize(diameter, diameter);
    setAlignment(Qt::AlignCenter);
    connect(_loader, &NetworkImageLoader::finished, this, [this](const QImage& image) {
        // A null image means there is nothing to draw; the placeholder set earlier stays.
        if (!image.isNull()) showImage(image);
    });
    showPlaceholder();
}

AccountAvatar::~AccountAvatar() = default;

void AccountAvatar::setAvatarUrl(const std::optional<QString>& url) {
    // Cancelling comes before the address is checked, so a call without a usable address also ends
    // a running load.
    _loader->cancel();
    showPlaceholder();
    // Pictures come over the web only, never from a local file or another scheme.
    if (!url || !NetworkImageLoader::isWebAddress(*url)) return;
    _loader->load(*url);
}

void AccountAvatar::showPlaceholder() {
    _showsImage = false;
    QPixmap pixmap(_diameter, _diameter);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(pixmap.rect());
    // At a diameter of 72 the glyph is 36 pixels wide and starts at 18, 18.
    const int glyph = _diameter / 2;
    painter.drawPixmap((_diameter - glyph) / 2, (_diameter - glyph) / 2,
                       IconFont::icon(QStringLiteral("person"), AppColors::primary, glyph).pixmap(glyph, glyph));
    painter.end();
    setPixmap(pixmap);
}

void AccountAvatar::showImage(const QImage& image) {
    QPixmap pixmap(_diameter, _diameter);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(pixmap.rect()));
    painter.setClipPath(circle);
    // The shorter side fills the circle and the longer one is cropped evenly: a 200 by 100 image
    // becomes 144 by 72 and is drawn at x = -36.
    const QImage filled = image.scaled(pixmap.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QPoint((_diameter - filled.width()) / 2, (_diameter - filled.height()) / 2), filled);
    // The painter has to finish before the pixmap is handed to the label.
    painter.end();
    setPixmap(pixmap);
    _showsImage = true;
}

}  // namespace quillet
