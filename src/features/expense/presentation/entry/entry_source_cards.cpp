/*
 * Builds the cards that show where an entry came from, with thumbnails that load their pictures in
 * the background. A thumbnail paints an icon tile at first and repaints with the picture once it
 * is decoded. The receipt card puts a stack of thumbnails beside its texts, while the info card
 * shows an icon and texts fixed at construction. Texts, colours and the choice of icons for
 * sources come from entry_sources, and both cards report a click by signal, leaving it to their
 * owner to open something.
 */
#include "features/expense/presentation/entry/entry_source_cards.h"

#include "base/fire_and_forget.h"
#include "features/expense_image/data/expense_image_decoder.h"
#include "features/expense_image/presentation/widgets/expense_image_tile.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int kRadius = 8;

using row_painting::withAlpha;

QLabel* textLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    return plainLabel(text, QString(), parent, pixelSize, bold ? QFont::Bold : QFont::Normal);
}

QLabel* iconLabel(const QString& name, const QColor& colour, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(IconFont::icon(name, colour, size).pixmap(size, size));
    return label;
}

}  // namespace

// Starts the decoding itself, so the widget is usable at once: isLoading stays true until the
// result arrives, and stays false when there is no file to read.
EntrySourceThumbnail::EntrySourceThumbnail(std::optional<EntrySource> source, QWidget* parent)
    : QWidget(parent), _source(std::move(source)) {
    setObjectName(QStringLiteral("entry_source_thumbnail"));
    setFixedSize(48, 64);
    // Checked at once: a missing file shows the icon tile without waiting.
    if (!_source || !_source->hasImagePath() || !QFileInfo(*_source->imagePath).isFile()) return;
    _loading = true;
    QPointer<EntrySourceThumbnail> self(this);
    // The pointer and path are passed as parameters, not captured, because a coroutine keeps its
    // own copies of parameters, while captures would die with this temporary lambda at its first
    // suspension.
    fireAndForget([](QPointer<EntrySourceThumbnail> tile, QString path) -> QCoro::Task<void> {
        QImage image = co_await ExpenseImageDecoder::decodeAtWidthOnWorker(path, kDecodeWidth);
        // The tile may have been destroyed while the image was being decoded; the guarded pointer
        // is then null and the result is dropped.
        if (!tile) co_return;
        tile->_loading = false;
        tile->_image = std::move(image);
        tile->update();
        // Sent after the state is updated, and also when the image came back null, so a listener
        // has to ask showsImage to learn whether there is a picture.
        Q_EMIT tile->loaded();
    }(self, *_source->imagePath), QStringLiteral("ExpenseEntry"));
}

// The icon tile stands in whenever there is no image, which covers a running decode, a failed one,
// a missing file and the absence of a source.
void EntrySourceThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = rect();
    if (!_image.isNull()) {
        ExpenseImageTile::paintPicture(painter, box, _image, kRadius, 0);
        return;
    }
    const QColor colour = _source ? entry_sources::colour(_source->type) : QColor(0x94, 0xA3, 0xB8);
    painter.setPen(QPen(withAlpha(colour, 0.3), 1));
    painter.setBrush(withAlpha(colour, _source ? 0.1 : 0.2));
    // A pen one pixel wide is centred on its path, so moving the outline in by half a pixel keeps
    // it sharp and inside the widget: 48 wide is drawn from 0.5 to 47.5.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    const QString icon = _source ? entry_sources::iconName(_source->type) : QStringLiteral("image_not_supported");
    painter.setFont(IconFont::font(24));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, IconFont::glyph(icon));
}

// Returns a bare thumbnail for one source or none, and a box with a badge for more, so callers
// should rely only on getting a QWidget owned by the parent.
QWidget* buildEntrySourceThumbnailStack(const QList<EntrySource>& sources, QWidget* parent) {
    if (sources.size() <= 1) {
        auto* single = new EntrySourceThumbnail(sources.isEmpty() ? std::nullopt : std::optional(sources.first()), parent);
        return single;
    }
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("entry_source_thumbnail_stack"));
    // Eight pixels wider than the thumbnail so that the badge can stick out: it starts at 32 and
    // is 24 wide, ending at 56. There is no layout here, and the children sit at fixed positions.
    box->setFixedSize(56, 64);
    new EntrySourceThumbnail(sources.first(), box);
    // Counts the sources that are not pictured, so three sources give "+2". Being created after
    // the thumbnail, the badge is stacked above it.
    auto* badge = new QLabel(u'+' + QString::number(sources.size() - 1), box);
    badge->setObjectName(QStringLiteral("entry_source_more_badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setGeometry(32, 0, 24, 24);
    badge->setStyleSheet(QStringLiteral("background: #2196F3; color: white; border: 2px solid white; border-radius: 12px;"
                                        " font-size: 10px; font-weight: bold;"));
    return box;
}

EntryReceiptPreviewCard::EntryReceiptPreviewCard(const ExpenseEntryScreenInputs& inputs, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("entry_receipt_preview_card"));
    setCursor(Qt::PointingHandCursor);
    // The selector names this object so that the border and background do not spread to the labels
    // inside the card.
    setStyleSheet(QStringLiteral("#entry_receipt_preview_card { background: palette(base); border: 1px solid %1; border-radius: 12px; }")
                      .arg(cssColour(withAlpha(AppColors::primary, 0.5))));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(buildEntrySourceThumbnailStack(entry_sources::collect(inputs), this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    QLabel* title = textLabel(entry_sources::previewTitle(inputs), 15, true, this);
    title->setObjectName(QStringLiteral("entry_receipt_preview_title"));
    titleRow->addWidget(title);
    const QString tag = entry_sources::previewMergedTag(inputs);
    // The tag is added only when there is text for it, since an empty label would still paint its
    // padding and background.
    if (!tag.isEmpty()) {
        QLabel* merged = textLabel(tag, 11, true, this);
        merged->setObjectName(QStringLiteral("entry_receipt_preview_merged_tag"));
        merged->setStyleSheet(QStringLiteral("color: #00B4B4; background: rgba(0,180,180,30); border-radius: 4px; padding: 1px 6px;"));
        titleRow->addWidget(merged);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    QLabel* subtitle = textLabel(entry_sources::previewSubtitle(inputs), 13, false, this);
    subtitle->setObjectName(QStringLiteral("entry_receipt_preview_subtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: #64748B;"));
    texts->addWidget(subtitle);
    // The texts take all the spare width, which pushes the chevron to the right edge.
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(QStringLiteral("chevron_right"), QColor(0x94, 0xA3, 0xB8), 24, this));
}

void EntryReceiptPreviewCard::mouseReleaseEvent(QMouseEvent* event) {
    // The position is checked because a release is delivered here even after the pointer was
    // dragged off the card, and that should not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

// The content is worked out once and kept, because the click handler and opensViewer need it after
// construction.
EntrySourceInfoCard::EntrySourceInfoCard(const ExpenseEntryScreenInputs& inputs, QWidget* parent)
    : QFrame(parent), _content(entry_sources::infoCard(inputs)) {
    setObjectName(QStringLiteral("entry_source_info_card"));
    const QColor colour = _content.fromSharedImage ? QColor(0x21, 0x96, 0xF3) : QColor(0x22, 0xC5, 0x5E);
    // The hand cursor, the chevron and the click signal all follow opensViewer, so a card that
    // does nothing does not look clickable; keep the three in step.
    if (_content.opensViewer) setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#entry_source_info_card { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(cssColour(withAlpha(colour, 0.06)), cssColour(withAlpha(colour, 0.3))));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    QLabel* tile = iconLabel(_content.fromSharedImage ? QStringLiteral("share") : QStringLiteral("notifications"), colour, 22, this);
    // The tile is larger than its 22 pixel icon, and the alignment keeps the icon in the middle of
    // the tinted square.
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(cssColour(withAlpha(colour, 0.15))));
    row->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* title = textLabel(_content.title, 15, true, this);
    title->setObjectName(QStringLiteral("entry_source_info_title"));
    texts->addWidget(title);
    QLabel* subtitle = textLabel(_content.subtitle, 13, false, this);
    subtitle->setObjectName(QStringLiteral("entry_source_info_subtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: #64748B;"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    if (_content.opensViewer) row->addWidget(iconLabel(QStringLiteral("chevron_right"), QColor(0x94, 0xA3, 0xB8), 24, this));
}

void EntrySourceInfoCard::mouseReleaseEvent(QMouseEvent* event) {
    // Without something to open, the click is dropped here, so a connected owner need not check
    // opensViewer itself.
    if (_content.opensViewer && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

}  // namespace quillet
