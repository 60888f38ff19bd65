/*
 * Shows where an expense came from in one scrolling column: the receipt image with an optional
 * button to analyse it again, the linked sources, the OCR text and a chip for the kind of source.
 * setContent() compares the new content with the old and does nothing, updates only the button, or
 * calls rebuild(), which makes the column's widgets anew. The image is decoded for the width it is
 * shown at: rebuild() forgets the last width and calls renderImage(), and resizes of the panel
 * call it again. Both _image and _reanalyse point into the column and are valid only until the
 * next rebuild.
 */
#include "features/expense/presentation/desktop/desktop_receipt_preview_panel.h"

#include "models/expense_image_path_helper.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <limits>

namespace quillet {

namespace {

QLabel* heading(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(pixelSize));
    return label;
}

QPixmap rounded(const QImage& image, int radius) {
    QPixmap out(image.size());
    // A new pixmap has undefined contents; the fill makes the corners outside the clip path
    // transparent.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(image.size())), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, image);
    return out;
}

// Falls back to the path as given when the helper finds nothing or returns an empty path, so a
// reader always gets something to try.
QString resolvedPath(const QString& path) {
    const std::optional<QString> resolved = ExpenseImagePathHelper::resolve(path);
    return resolved && !resolved->isEmpty() ? *resolved : path;
}

}  // namespace

DesktopReceiptPreviewPanel::DesktopReceiptPreviewPanel(std::function<void()> onReanalyse, QWidget* parent)
    : QWidget(parent), _onReanalyse(std::move(onReanalyse)) {
    setObjectName(QStringLiteral("desktop_receipt_preview_panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    // The style sheet below selects by this name, which keeps the border line off the widgets
    // inside.
    content->setObjectName(QStringLiteral("desktop_receipt_preview_content"));
    // The thin line that parts the preview from the form.
    content->setStyleSheet(QStringLiteral("QWidget#desktop_receipt_preview_content { border-left: 1px solid %1; }")
                               .arg(AppColors::of(this).border.name()));
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(20, 16, 20, 24);
    _column->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

// An empty OCR text counts as nothing to show, while the image path, source type and app name
// count as soon as they are set. The re-analysis flags alone do not make content.
bool DesktopReceiptPreviewPanel::hasContent(const Content& content) {
    return content.imagePath || (content.ocrText && !content.ocrText->isEmpty()) || !content.linkedSources.isEmpty() ||
           content.sourceType || content.notificationAppName;
}

void DesktopReceiptPreviewPanel::setContent(const Content& content) {
    // _built lets the first call through even when the content equals the default one, so the
    // column gets its heading.
    if (_built && content == _content) return;
    // These fields decide which widgets rebuild() makes. When they are unchanged, only the
    // button's enabled state is left to update, which spares decoding the image again while an
    // analysis starts or ends. A new field that rebuild() shows must be added here, or a change to
    // it alone could go unseen.
    const bool onlyButton = _built && content.imagePath == _content.imagePath && content.linkedSources == _content.linkedSources &&
                            content.ocrText == _content.ocrText && content.sourceType == _content.sourceType &&
                            content.notificationAppName == _content.notificationAppName &&
                            content.offersReanalysis == _content.offersReanalysis;
    _content = content;
    if (onlyButton && _reanalyse) {
        _reanalyse->setEnabled(!_content.analysing);
        return;
    }
    rebuild();
}

QImage DesktopReceiptPreviewPanel::decodeToWidth(const QString& path, int width) {
    QImageReader reader(resolvedPath(path));
    // Turns the picture upright by the orientation stored in the file when it is read.
    reader.setAutoTransform(true);
    // The format is told from the file's data, so a wrong file extension does no harm.
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    // The reader reports the size as stored, before turning. A photo stored as 4000x3000 with a
    // quarter turn is shown as 3000x4000, so the sides are swapped before comparing widths. The
    // bit tested is also set for a turn of 270 degrees.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    // Decode at the size shown, never larger than the file.
    if (size.isValid() && width > 0 && size.width() > width) {
        // With the height practically unlimited, the width alone sets the scale: 3000x4000 for a
        // width of 400 becomes 400x533.
        const QSize target = size.scaled(width, std::numeric_limits<int>::max(), Qt::KeepAspectRatio);
        // Scaling is applied before the turn, so the target goes back to the stored orientation,
        // here 533x400.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) reader.setScaledSize(target.transposed());
        else reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull()) return image;
    // Catches images that still come out too wide, such as those whose size the reader could not
    // tell beforehand.
    if (width > 0 && image.width() > width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
    return image;
}

void DesktopReceiptPreviewPanel::rebuild() {
    _built = true;
    // takeAt() hands over the layout item but not its widget, so both are released here. The
    // widget goes by deleteLater(), because a click on the old button may be what led to this
    // rebuild and its handler may still be running. The closing stretch has no widget.
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // The old widgets are about to be deleted; setContent() and renderImage() rely on null to know
    // that there is no button or image.
    _image = nullptr;
    _reanalyse = nullptr;
    QWidget* parent = _column->parentWidget();
    _column->addWidget(heading(tr3(QStringLiteral("탭하여 원본 보기"), QStringLiteral("タップして原本を表示"), QStringLiteral("Tap to view original")),
                               16, parent));
    if (_content.imagePath) {
        _image = new QLabel(parent);
        _image->setObjectName(QStringLiteral("desktop_receipt_preview_image"));
        _image->setAlignment(Qt::AlignCenter);
        _column->addWidget(_image);
        // Without this reset, an unchanged width would make renderImage() return early and leave
        // the new label empty.
        _imageWidth = 0;
        renderImage();
        // The button is made only along with an image, so content without one never offers another
        // analysis.
        if (_content.offersReanalysis) {
            _reanalyse = new QPushButton(IconFont::icon(QStringLiteral("refresh"), AppColors::primary, 16), QStringLiteral("다시 분석"), parent);
            _reanalyse->setObjectName(QStringLiteral("desktop_receipt_reanalyze_button"));
            _reanalyse->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 8px; padding: 4px 10px; color: %1; }"
                                                     "QPushButton:disabled { color: #9CA3AF; border-color: #D1D5DB; }")
                                          .arg(AppColors::primary.name()));
            _reanalyse->setEnabled(!_content.analysing);
            connect(_reanalyse, &QPushButton::clicked, this, [this] {
                if (_onReanalyse) _onReanalyse();
            });
            _column->addWidget(_reanalyse, 0, Qt::AlignRight);
        }
    }
    if (!_content.linkedSources.isEmpty()) {
        const QString count = QString::number(_content.linkedSources.size() + 1);  // the item's own source counts
        auto* title = heading(tr3(QStringLiteral("첨부 원본 (") + count + QLatin1Char(')'), QStringLiteral("添付原本（") + count + QStringLiteral("）"),
                                  QStringLiteral("Attachments (") + count + QLatin1Char(')')),
                              14, parent);
        title->setObjectName(QStringLiteral("desktop_receipt_linked_heading"));
        _column->addWidget(title);
        for (const LinkedSource& source : _content.linkedSources) _column->addWidget(linkedSourceCard(source));
    }
    if (_content.ocrText && !_content.ocrText->isEmpty()) {
        _column->addWidget(heading(QStringLiteral("OCR Text"), 14, parent));
        auto* text = new QLabel(*_content.ocrText, parent);
        text->setObjectName(QStringLiteral("desktop_receipt_ocr_text"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(QStringLiteral("font-size: 13px; border: 1px solid %1; border-radius: 8px; padding: 10px;")
                                .arg(AppColors::of(this).border.name()));
        _column->addWidget(text);
    }
    if (_content.sourceType || _content.notificationAppName) _column->addWidget(sourceInfoChip(), 0, Qt::AlignLeft);
    // Keeps short content at the top instead of spreading it over the height.
    _column->addStretch(1);
}

void DesktopReceiptPreviewPanel::renderImage() {
    if (!_image || !_content.imagePath) return;
    // Before the first layout pass the column has no width yet. The panel's own width less the
    // column's side margins, 20 on either side, stands in: a panel of 300 gives 260.
    const int available = _column->contentsRect().width() > 0 ? _column->contentsRect().width() : width() - 40;
    const int target = std::max(120, available);
    // Spares decoding when only the height changed. The width is remembered for a failed file too,
    // so that file is tried again only at another width or after a rebuild.
    if (target == _imageWidth) return;
    _imageWidth = target;
    const QImage image = decodeToWidth(*_content.imagePath, target);
    if (image.isNull()) {
        // A file that cannot be read shows a grey box in its place.
        _image->setPixmap({});
        _image->setFont(IconFont::font(40));
        _image->setText(IconFont::glyph(QStringLiteral("broken_image")));
        _image->setFixedHeight(200);
        _image->setStyleSheet(QStringLiteral("background: #E5E7EB; color: #6B7280; border-radius: 12px;"));
        _image->setProperty("decoded", false);
        return;
    }
    // Undoes the grey box, since a file that failed at one width may be read at the next.
    // setFixedHeight() had set both the minimum and the maximum height, so both are released.
    _image->setStyleSheet(QString());
    _image->setText(QString());
    _image->setMinimumHeight(0);
    _image->setMaximumHeight(QWIDGETSIZE_MAX);
    _image->setPixmap(rounded(image, 12));
    _image->setProperty("decoded", true);
}

void DesktopReceiptPreviewPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    renderImage();
}

// Makes the card for one linked source. App name, picture and text are each left out when missing
// or empty, and the caller puts the card into the column.
QWidget* DesktopReceiptPreviewPanel::linkedSourceCard(const LinkedSource& source) {
    auto* card = new QFrame(_column->parentWidget());
    card->setObjectName(QStringLiteral("desktop_receipt_linked_card"));
    card->setStyleSheet(QStringLiteral("QFrame#desktop_receipt_linked_card { border: 1px solid %1; border-radius: 10px; }")
                            .arg(AppColors::of(this).border.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    if (source.appName && !source.appName->isEmpty()) {
        auto* chip = new QLabel(*source.appName, card);
        chip->setTextFormat(Qt::PlainText);
        chip->setStyleSheet(QStringLiteral("background: #E0F7F7; color: %1; border-radius: 6px; padding: 2px 6px; font-size: 11px;")
                                .arg(AppColors::primary.name()));
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    if (source.imagePath && !source.imagePath->isEmpty()) {
        QImageReader reader(resolvedPath(*source.imagePath));
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // With the file's own width as the other bound, the height limit decides the scale. Files
        // within the limit are decoded as they are.
        if (size.isValid() && size.height() > kLinkedImageDecodeHeight)
            reader.setScaledSize(size.scaled(size.width(), kLinkedImageDecodeHeight, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        // An unreadable picture is left out without a placeholder, unlike the main image.
        if (!image.isNull()) {
            auto* picture = new QLabel(card);
            picture->setFixedHeight(kLinkedImageHeight);
            // Scales until the box of 400 by kLinkedImageHeight is covered, so one side may stick
            // out and is cut off next. The cut is centred across and starts at the top: a result
            // 600 wide keeps the 400 pixels from x = 100, and a tall receipt keeps its upper part.
            const QImage filled = image.scaled(QSize(400, kLinkedImageHeight), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            picture->setPixmap(QPixmap::fromImage(filled.copy(QRect((filled.width() - 400) / 2, 0, std::min(400, filled.width()), kLinkedImageHeight))));
            picture->setScaledContents(false);
            column->addWidget(picture);
        }
    }
    if (source.ocrText && !source.ocrText->isEmpty()) {
        // At most five lines, cut with an ellipsis.
        QStringList lines = source.ocrText->split(QLatin1Char('\n'));
        // Counts the text's own line breaks, so a long line may still wrap over several rows. Six
        // lines show the first five and the ellipsis; five or fewer are shown whole.
        QString shown = lines.mid(0, 5).join(QLatin1Char('\n'));
        if (lines.size() > 5) shown += QStringLiteral("…");
        auto* text = new QLabel(shown, card);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("font-size: 12px;"));
        column->addWidget(text);
    }
    return card;
}

QWidget* DesktopReceiptPreviewPanel::sourceInfoChip() {
    auto* chip = new QFrame(_column->parentWidget());
    chip->setObjectName(QStringLiteral("desktop_receipt_source_chip"));
    chip->setStyleSheet(QStringLiteral("QFrame#desktop_receipt_source_chip { background: #F3F4F6; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(6);
    // Stays in place for a missing or unknown source type.
    QString icon = QStringLiteral("info_outline");
    const QString type = _content.sourceType.value_or(QString());
    if (type == QLatin1String("camera")) icon = QStringLiteral("photo_camera");
    else if (type == QLatin1String("gallery")) icon = QStringLiteral("photo_library");
    else if (type == QLatin1String("autoNotification")) icon = QStringLiteral("notifications");
    else if (type == QLatin1String("shareSheet")) icon = QStringLiteral("share");
    auto* glyph = new QLabel(IconFont::glyph(icon), chip);
    glyph->setFont(IconFont::font(16));
    row->addWidget(glyph);
    // The app name wins over the source type, which is shown as its raw value when there is no app
    // name. rebuild() asks for the chip only when at least one of them is set.
    auto* label = new QLabel(_content.notificationAppName.value_or(type), chip);
    label->setObjectName(QStringLiteral("desktop_receipt_source_label"));
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label);
    return chip;
}

}  // namespace quillet
