/*
 * Derives the titles, icons, colours and view choices for a draft's sources from the screen's
 * inputs, keeping no state between calls. The preview card and the info card exclude each other,
 * and both go by the entry's own image: an image on a linked capture alone does not bring up the
 * preview. collect puts the own source and the linked ones into one list, and openingFor and
 * viewerGroups take such a list to decide how the full view opens and what it lists. Only
 * viewerGroups looks at the disk; the others go by the strings they are given.
 */
#include "features/expense/presentation/entry_receipt_sources.h"

#include "l10n/app_language.h"

#include <QFileInfo>

namespace quillet::entry_sources {

namespace {

// A missing kind becomes gallery here, so the preview title and the first collected source have a
// kind to show.
PaymentSourceType ownType(const ExpenseEntryScreenInputs& inputs) { return inputs.sourceType.value_or(PaymentSourceType::gallery); }

// An empty path counts as no image, the same rule EntrySource::hasImagePath applies to collected
// sources.
bool hasOwnImage(const ExpenseEntryScreenInputs& inputs) { return inputs.imagePath && !inputs.imagePath->isEmpty(); }

bool hasOwnText(const ExpenseEntryScreenInputs& inputs) { return inputs.ocrText && !inputs.ocrText->isEmpty(); }

// Adds the count from two up: "Photos" with 3 gives "Photos (3)", while 0 and 1 leave the bare
// label.
QString withCount(const QString& label, int count) {
    return count > 1 ? label + QStringLiteral(" (") + QString::number(count) + u')' : label;
}

}  // namespace

QString title(PaymentSourceType type) {
    switch (type) {
    case PaymentSourceType::camera: return tr3(QStringLiteral("촬영 이미지"), QStringLiteral("撮影画像"), QStringLiteral("Camera photo"));
    case PaymentSourceType::gallery: return tr3(QStringLiteral("첨부 이미지"), QStringLiteral("添付画像"), QStringLiteral("Attachment"));
    case PaymentSourceType::autoNotification:
        return tr3(QStringLiteral("자동 캡처"), QStringLiteral("自動キャプチャ"), QStringLiteral("Auto capture"));
    case PaymentSourceType::shareSheet: return tr3(QStringLiteral("공유 이미지"), QStringLiteral("共有画像"), QStringLiteral("Shared image"));
    }
    // Reached only by a value outside the four cases. Leaving out a default case lets a compiler
    // that checks enum switches point at a kind added later.
    return {};
}

QString iconName(PaymentSourceType type) {
    switch (type) {
    case PaymentSourceType::camera: return QStringLiteral("camera_alt");
    case PaymentSourceType::gallery: return QStringLiteral("photo_library");
    case PaymentSourceType::autoNotification: return QStringLiteral("notifications");
    case PaymentSourceType::shareSheet: return QStringLiteral("share");
    }
    return {};
}

QColor colour(PaymentSourceType type) {
    switch (type) {
    case PaymentSourceType::camera: return QColor(0x21, 0x96, 0xF3);
    case PaymentSourceType::gallery: return QColor(0x9C, 0x27, 0xB0);
    case PaymentSourceType::autoNotification: return QColor(0xFF, 0x98, 0x00);
    case PaymentSourceType::shareSheet: return QColor(0xE9, 0x1E, 0x63);
    }
    // A default-built QColor is invalid, so an unlisted kind yields no usable colour.
    return {};
}

QList<EntrySource> collect(const ExpenseEntryScreenInputs& inputs) {
    // The own source goes in even with neither image nor text, so the list is never empty and
    // index 0 is the entry itself.
    QList<EntrySource> sources{{ownType(inputs), inputs.imagePath, inputs.ocrText, inputs.notificationAppName}};
    for (const LinkedSource& linked : inputs.linkedSources.value_or(QList<LinkedSource>()))
        sources.append({linked.sourceType, linked.imagePath, linked.ocrText, linked.appName});
    return sources;
}

// A list that is present but empty still counts as not merged.
bool isMerged(const ExpenseEntryScreenInputs& inputs) { return inputs.linkedSources && !inputs.linkedSources->isEmpty(); }

bool showsReceiptPreview(const ExpenseEntryScreenInputs& inputs) { return hasOwnImage(inputs); }

bool showsSourceInfoCard(const ExpenseEntryScreenInputs& inputs) {
    if (hasOwnImage(inputs)) return false;
    // An absent sourceType compares unequal to autoNotification, so a draft of unknown kind needs
    // one of the flags or some text to get the card.
    return inputs.fromSharedImage || inputs.fromNotification || inputs.sourceType == PaymentSourceType::autoNotification ||
           hasOwnText(inputs);
}

QString previewTitle(const ExpenseEntryScreenInputs& inputs) {
    if (!isMerged(inputs)) return title(ownType(inputs));
    // The count includes the own source, so it is at least 2 here: two linked captures give
    // "Attachments (3)".
    const QString n = QString::number(collect(inputs).size());
    return tr3(QStringLiteral("첨부 원본 (") + n + u')', QStringLiteral("添付原本（") + n + QStringLiteral("）"),
               QStringLiteral("Attachments (") + n + u')');
}

QString previewMergedTag(const ExpenseEntryScreenInputs& inputs) {
    if (!isMerged(inputs)) return {};
    return tr3(QStringLiteral("병합됨"), QStringLiteral("結合済"), QStringLiteral("Merged"));
}

QString previewSubtitle(const ExpenseEntryScreenInputs& inputs) {
    if (isMerged(inputs))
        return tr3(QStringLiteral("탭하여 모든 원본 보기"), QStringLiteral("タップしてすべての原本を表示"), QStringLiteral("Tap to view all originals"));
    return tr3(QStringLiteral("탭하여 원본 보기"), QStringLiteral("タップして原本を表示"), QStringLiteral("Tap to view original"));
}

InfoCard infoCard(const ExpenseEntryScreenInputs& inputs) {
    const bool shared = inputs.fromSharedImage;
    // Must stay the same test as in showsSourceInfoCard, or the card could appear under a title
    // that does not match its reason.
    const bool notified = inputs.fromNotification || inputs.sourceType == PaymentSourceType::autoNotification;
    const bool hasText = hasOwnText(inputs);
    InfoCard card;
    card.fromSharedImage = shared;
    card.opensViewer = hasText;
    // The first match wins: a draft flagged both as shared and as from a notification reads "From
    // shared image". The last title is left for inputs for which showsSourceInfoCard returns
    // false.
    if (shared) card.title = tr3(QStringLiteral("공유로 가져옴"), QStringLiteral("共有から取得"), QStringLiteral("From shared image"));
    else if (notified)
        card.title = tr3(QStringLiteral("알림에서 자동 캡처"), QStringLiteral("通知から自動キャプチャ"), QStringLiteral("Auto-captured from notification"));
    else if (hasText) card.title = tr3(QStringLiteral("원본 텍스트"), QStringLiteral("原文テキスト"), QStringLiteral("Original text"));
    else card.title = tr3(QStringLiteral("자동 인식"), QStringLiteral("自動認識"), QStringLiteral("Auto-recognized"));
    // The subtitle invites a tap exactly when opensViewer is set, since both follow hasText.
    card.subtitle = hasText ? tr3(QStringLiteral("탭하여 원본 보기"), QStringLiteral("タップして原本を表示"), QStringLiteral("Tap to view original"))
                            : tr3(QStringLiteral("AI가 결제 정보를 분석했습니다"), QStringLiteral("AIが決済情報を分析しました"),
                                  QStringLiteral("AI analyzed payment information"));
    return card;
}

Opening openingFor(const QList<EntrySource>& sources) {
    Opening opening;
    bool textOnly = false;
    for (const EntrySource& source : sources) {
        // One source with text but no path is enough to rule out the pager, which could not show
        // that text. A source with neither adds no path and does not affect the choice.
        if (!source.hasImagePath() && source.hasText()) textOnly = true;
        if (source.hasImagePath()) opening.pagerPaths.append(*source.imagePath);
    }
    // Two photos a and b give the pager with [a, b]; photo a plus a text-only notification gives
    // the viewer. With no paths at all, an empty source list included, it is the viewer too.
    opening.sourcesViewer = textOnly || opening.pagerPaths.isEmpty();
    // Drops paths gathered before the choice was known, so a result never carries both pager paths
    // and the viewer flag.
    if (opening.sourcesViewer) opening.pagerPaths.clear();
    return opening;
}

ViewerGroups viewerGroups(const QList<EntrySource>& sources) {
    ViewerGroups groups;
    for (const EntrySource& source : sources) {
        // The two tests are independent: a notification with an image file and text lands in both
        // groups. A path whose file has gone, or that names a directory, adds no photo.
        if (source.hasImagePath() && QFileInfo(*source.imagePath).isFile()) groups.photos.append(source);
        if (source.type == PaymentSourceType::autoNotification && source.hasText()) groups.notifications.append(source);
    }
    return groups;
}

QString photosTabLabel(int count) { return withCount(tr3(QStringLiteral("사진"), QStringLiteral("写真"), QStringLiteral("Photos")), count); }

QString notificationsTabLabel(int count) {
    return withCount(tr3(QStringLiteral("알림"), QStringLiteral("通知"), QStringLiteral("Notifications")), count);
}

// The index is 0-based: index 0 of 2 gives "#1".
QString notificationTag(int index, int count) { return count >= 2 ? u'#' + QString::number(index + 1) : QString(); }

QString pageCounter(int index, int count) { return QString::number(index + 1) + QStringLiteral(" / ") + QString::number(count); }

}  // namespace quillet::entry_sources
