/*
 * Shows one queue item as a widget tree that is built afresh on each render call and handed to the
 * scroll area, which deletes the tree it held before. render chooses between a centred hint and
 * buildItem, and buildItem stacks its sections from top to bottom, leaving out those whose data is
 * absent. Pictures, the item's own and those of merged captures, go through imageOf, which needs
 * the pane's width as it is at that moment. The panel keeps nothing of the item, so a change in
 * the queue or in the pane's width shows only after another render. The one way back to the page
 * is onEnterManually, which carries no id because the page knows which item is in focus.
 */
#include "features/batch/presentation/desktop/batch_queue_preview_panel.h"

#include "features/batch/presentation/batch_queue_day_groups.h"
#include "features/batch/presentation/batch_queue_texts.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Used for the layout's margins and, twice, in the image width that buildItem works out, so both
// follow a change here.
constexpr int kContentMargin = 20;

// The label points at a text held in batch_queue_text and is not owned; its wording is read when
// the chip is built.
struct ChipLook {
    QString icon;
    QColor colour;
    const Texts3* label;
};

// Each status needs a case with a label here, because buildItem reads the label without a test.
// The grey for pending is darker than the one the list rows use.
ChipLook chipLook(BatchImageStatus status) {
    switch (status) {
        case BatchImageStatus::pending: return {QStringLiteral("hourglass_empty"), QColor(0x75, 0x75, 0x75), &batch_queue_text::chipPending};
        case BatchImageStatus::analyzing: return {QStringLiteral("autorenew"), QColor(0x3B, 0x82, 0xF6), &batch_queue_text::chipAnalyzing};
        case BatchImageStatus::completed: return {QStringLiteral("check_circle"), AppColors::success, &batch_queue_text::chipCompleted};
        case BatchImageStatus::failed: return {QStringLiteral("error"), AppColors::danger, &batch_queue_text::chipFailed};
    }
    return {};
}

// The colour is drawn into the pixmap, so a later change of theme shows only when the label is
// built again.
QLabel* iconLabel(const QString& name, const QColor& colour, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(IconFont::icon(name, colour, size).pixmap(size, size));
    return label;
}

// The object name goes to the text label, not to the row. The text takes all the width the icon
// leaves. buildItem reaches for the row's layout again to widen the margins of the error box.
QWidget* iconRow(const QString& icon, const QString& text, const QColor& colour, const QString& objectName, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(iconLabel(icon, colour, 16, row));
    QLabel* label = plainLabel(text, objectName, row, 13);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour.name()));
    layout->addWidget(label, 1);
    return row;
}

}  // namespace

BatchQueuePreviewPanel::BatchQueuePreviewPanel(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("batch_queue_preview"));
    // Lets the content follow the size of the pane. The stretches in render and buildItem need
    // this, as they can only share out height the content has been given.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The selector names this object so that the dividing line is not repeated on the widgets
    // inside; it must match the object name set above.
    setStyleSheet(QStringLiteral("QScrollArea#batch_queue_preview { border-left: 1px solid %1; }")
                      .arg(AppColors::of(this).divider.name()));
}

// setWidget deletes the previous content, so no pointer to a label or button of the pane may be
// kept across a call.
void BatchQueuePreviewPanel::render(const std::optional<BatchImageItem>& item, const QString& currencySymbol) {
    if (item) {
        setWidget(buildItem(*item, currencySymbol));
        return;
    }
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("batch_queue_no_selection"));
    auto* layout = new QVBoxLayout(empty);
    // Equal stretches above and below hold the hint in the middle of the pane's height.
    layout->addStretch(1);
    QLabel* icon = iconLabel(QStringLiteral("touch_app"), AppColors::of(this).textHint, 40, empty);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* text = plainLabel(batch_queue_text::noSelection.current(), QStringLiteral("batch_queue_no_selection_text"), empty, 14);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(AppColors::of(this).textSecondary.name()));
    layout->addWidget(text);
    layout->addStretch(1);
    setWidget(empty);
}

// The label is made without a parent; both callers add it to a layout at once, which gives it one.
// The width is an upper limit, so a smaller picture keeps its size, and the placeholder height
// counts only when nothing can be shown.
QWidget* BatchQueuePreviewPanel::imageOf(const std::optional<QString>& path, int width, int placeholderHeight) {
    auto* label = new QLabel;
    QImageReader reader(path.value_or(QString()));
    // Applies the orientation stored in the file while reading, so a photo taken with the phone
    // turned is not shown on its side.
    reader.setAutoTransform(true);
    // Decoded at the pane's size: a phone photo is never held at full resolution.
    const QSize full = reader.size();
    // Has to be set before read. With a width of 460, a 4000 x 3000 picture gets the height 3000 *
    // 460 / 4000 = 345 and is decoded at 460 x 345. If the size can't be told beforehand, the
    // picture is read unscaled.
    if (full.isValid() && full.width() > width) reader.setScaledSize(full.scaled(width, full.height() * width / full.width(), Qt::KeepAspectRatio));
    const QImage image = path ? reader.read() : QImage();
    // A missing path and a file that can't be read or decoded both end here and give the same grey
    // box.
    if (image.isNull()) {
        label->setObjectName(QStringLiteral("batch_queue_broken_image"));
        label->setFixedHeight(placeholderHeight);
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(IconFont::icon(QStringLiteral("broken_image"), QColor(0x9E, 0x9E, 0x9E), 32).pixmap(32, 32));
        label->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; border-radius: 8px; }"));
        return label;
    }
    label->setObjectName(QStringLiteral("batch_queue_preview_image"));
    label->setPixmap(QPixmap::fromImage(image));
    return label;
}

// The sections don't exclude each other: an item with parsed data and an error message shows both.
// The content belongs to the panel from the start and is placed by render.
QWidget* BatchQueuePreviewPanel::buildItem(const BatchImageItem& item, const QString& currencySymbol) {
    const AppColors& colours = AppColors::of(this);
    // A viewport of 500 gives 500 - 2 * 20 = 460. The floor of 120 keeps the width usable while
    // the pane is very narrow or not laid out yet.
    const int width = std::max(120, viewport()->width() - 2 * kContentMargin);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(kContentMargin, kContentMargin, kContentMargin, kContentMargin);
    layout->setSpacing(12);

    const ChipLook look = chipLook(item.status);
    auto* chip = new QWidget(content);
    chip->setObjectName(QStringLiteral("batch_queue_status_chip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    // The chip's background is the status colour at an alpha of 30 out of 255, about 12 percent,
    // under icon and text in the full colour.
    chip->setStyleSheet(QStringLiteral("QWidget#batch_queue_status_chip { background: rgba(%1, %2, %3, 30); border-radius: 12px; }")
                            .arg(look.colour.red()).arg(look.colour.green()).arg(look.colour.blue()));
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(10, 4, 12, 4);
    chipLayout->setSpacing(4);
    chipLayout->addWidget(iconLabel(look.icon, look.colour, 16, chip));
    QLabel* chipText = plainLabel(look.label->current(), QStringLiteral("batch_queue_status_label"), chip, 12);
    chipText->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(look.colour.name()));
    chipLayout->addWidget(chipText);
    layout->addWidget(chip, 0, Qt::AlignLeft);

    // Parsed data is shown whatever the status is; only the button further down asks for a
    // completed item.
    if (item.parsedData) {
        const ParsedExpenseData& parsed = *item.parsedData;
        QLabel* store = plainLabel(parsed.store.isEmpty() ? batch_queue_text::noStoreName.current() : parsed.store,
                                   QStringLiteral("batch_queue_preview_store"), content, 22);
        store->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        layout->addWidget(store);
        QLabel* amount = plainLabel(BatchQueueDayGroups::previewAmount(parsed.amount, currencySymbol),
                                    QStringLiteral("batch_queue_preview_amount"), content, 26);
        amount->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: %1; }").arg(AppColors::primary.name()));
        layout->addWidget(amount);
        if (!parsed.category.isEmpty())
            layout->addWidget(iconRow(QStringLiteral("category"), parsed.category, colours.textSecondary,
                                      QStringLiteral("batch_queue_preview_category"), content));
        if (!parsed.date.isEmpty()) {
            // The time is added only when there is one with text in it. A time without a date is
            // not shown at all, because the whole row depends on the date.
            const QString when = parsed.time && !parsed.time->isEmpty() ? parsed.date + QLatin1Char(' ') + *parsed.time : parsed.date;
            layout->addWidget(iconRow(QStringLiteral("calendar_today"), when, colours.textSecondary,
                                      QStringLiteral("batch_queue_preview_date"), content));
        }
        // Matches editItem on the page, which ignores items in any other status.
        if (item.status == BatchImageStatus::completed) {
            auto* manual = new QPushButton(IconFont::icon(QStringLiteral("edit"), AppColors::primary, 18),
                                           batch_queue_text::enterManually.current(), content);
            manual->setObjectName(QStringLiteral("batch_queue_enter_manually"));
            manual->setCursor(Qt::PointingHandCursor);
            // The single arg call fills both places marked %1, so border and text share one
            // colour.
            manual->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 8px; "
                                                 "padding: 8px 14px; color: %1; }")
                                      .arg(AppColors::primary.name()));
            // The handler is looked up at the click, so it may be set or replaced after the button
            // was built.
            connect(manual, &QPushButton::clicked, this, [this] {
                if (onEnterManually) onEnterManually();
            });
            layout->addWidget(manual, 0, Qt::AlignLeft);
        }
    }
    if (item.errorMessage && !item.errorMessage->isEmpty()) {
        QWidget* error = iconRow(QStringLiteral("error_outline"), *item.errorMessage, QColor(0xB9, 0x1C, 0x1C),
                                 QStringLiteral("batch_queue_preview_error"), content);
        error->setAttribute(Qt::WA_StyledBackground);
        // This selector names no object, so the pale background also reaches the icon and the text
        // inside the row.
        error->setStyleSheet(QStringLiteral("QWidget { background: #FEF2F2; border-radius: 8px; }"));
        // Replaces the zero margins from iconRow, which would leave the text touching the edge of
        // the coloured box.
        error->layout()->setContentsMargins(10, 8, 10, 8);
        layout->addWidget(error);
    }
    // An item without a path gets no picture at all; the 160 high placeholder stands for a path
    // whose image could not be read.
    if (item.imagePath && !item.imagePath->isEmpty()) layout->addWidget(imageOf(item.imagePath, width, 160));
    if (!item.linkedSources.isEmpty()) {
        // The same Korean words in every language.
        QLabel* title = plainLabel(QStringLiteral("병합된 알림 (+%1)").arg(item.linkedSources.size()),
                                   QStringLiteral("batch_queue_linked_title"), content, 14);
        title->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        layout->addWidget(title);
        for (const LinkedSource& source : item.linkedSources) {
            auto* card = new QFrame(content);
            card->setObjectName(QStringLiteral("batch_queue_linked_card"));
            card->setStyleSheet(QStringLiteral("QFrame#batch_queue_linked_card { border: 1px solid %1; border-radius: 8px; }")
                                    .arg(colours.border.name()));
            auto* cardLayout = new QVBoxLayout(card);
            if (source.appName && !source.appName->isEmpty()) {
                QLabel* app = plainLabel(*source.appName, QStringLiteral("batch_queue_linked_app"), card, 12);
                app->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(AppColors::primary.name()));
                cardLayout->addWidget(app);
            }
            // The picture is made 24 narrower than in the main section to leave room for the
            // card's edges, so 460 becomes 436. Its placeholder is also lower, 48 instead of 160.
            if (source.imagePath && !source.imagePath->isEmpty()) cardLayout->addWidget(imageOf(source.imagePath, width - 24, 48));
            if (source.ocrText && !source.ocrText->isEmpty()) {
                // Counts the lines of the text itself, blank ones included, not the lines it wraps
                // to. Five lines give the first three with an ellipsis after the third; exactly
                // three are shown without one.
                const QStringList lines = source.ocrText->split(QLatin1Char('\n'));
                QString shown = lines.mid(0, 3).join(QLatin1Char('\n'));
                if (lines.size() > 3) shown += QStringLiteral("…");
                cardLayout->addWidget(plainLabel(shown, QStringLiteral("batch_queue_linked_text"), card, 12));
            }
            layout->addWidget(card);
        }
    }
    if (item.ocrText && !item.ocrText->isEmpty()) {
        QLabel* title = plainLabel(batch_queue_text::ocrTitle.current(), QStringLiteral("batch_queue_ocr_title"), content, 14);
        title->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
        layout->addWidget(title);
        QLabel* text = plainLabel(*item.ocrText, QStringLiteral("batch_queue_ocr_text"), content, 12);
        // Lets the user mark and copy the recognised text, which is shown here in full.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; padding: 10px; }").arg(colours.border.name()));
        layout->addWidget(text);
    }
    // Takes up the spare height, so the sections of a short item stay at the top instead of
    // spreading over the pane.
    layout->addStretch(1);
    return content;
}

}  // namespace quillet
