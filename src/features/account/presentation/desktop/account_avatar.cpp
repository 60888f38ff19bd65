#include "features/account/presentation/desktop/account_avatar.h"

#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace quillet {

AccountAvatar::AccountAvatar(int diameter, QWidget* parent) : QLabel(parent), _diameter(diameter) {
    setFixedSize(diameter, diameter);
    setAlignment(Qt::AlignCenter);
    showPlaceholder();
}

AccountAvatar::~AccountAvatar() {
    if (_reply) _reply->abort();
}

void AccountAvatar::setAvatarUrl(const std::optional<QString>& url) {
    if (_reply) _reply->abort();
    showPlaceholder();
    if (!url || url->isEmpty()) return;
    const QUrl address(*url);
    const QString scheme = address.scheme().toLower();
    // Pictures come over the web only, never from a local file or another scheme.
    if (!address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) return;
    if (!_network) _network = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setTransferTimeout(15'000);
    request.setMaximumRedirectsAllowed(3);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = _network->get(request);
    _reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxImageBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply != _reply || reply->error() != QNetworkReply::NoError) return;
        const QImage image = QImage::fromData(reply->readAll());
        if (!image.isNull()) showImage(image);
    });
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
    const QImage filled = image.scaled(pixmap.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QPoint((_diameter - filled.width()) / 2, (_diameter - filled.height()) / 2), filled);
    painter.end();
    setPixmap(pixmap);
    _showsImage = true;
}

}  // namespace quillet
