#pragma once

#include "features/expense/domain/payment_source_type.h"
#include "features/expense/presentation/expense_entry_screen_inputs.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// One source of an AI-read payment as the entry screen shows it: a photo,
// a screenshot or a captured notification, with the text read from it.
struct EntrySource {
    PaymentSourceType type = PaymentSourceType::gallery;
    std::optional<QString> imagePath;
    std::optional<QString> text;
    std::optional<QString> appName;

    bool hasImagePath() const { return imagePath && !imagePath->isEmpty(); }
    bool hasText() const { return text && !text->isEmpty(); }
    bool operator==(const EntrySource&) const = default;
};

// What the entry screen shows of where its draft came from: the preview
// card over the receipt and the merged captures, the card for a notification
// or shared image without one, and how the full view of them opens.
namespace entry_sources {

QString title(PaymentSourceType type);
QString iconName(PaymentSourceType type);
QColor colour(PaymentSourceType type);

// The entry's own source first (always there, a gallery image when its kind
// is not given), then each merged capture in order.
QList<EntrySource> collect(const ExpenseEntryScreenInputs& inputs);
bool isMerged(const ExpenseEntryScreenInputs& inputs);

bool showsReceiptPreview(const ExpenseEntryScreenInputs& inputs);
bool showsSourceInfoCard(const ExpenseEntryScreenInputs& inputs);

// The preview card's texts; the tag is empty unless merged.
QString previewTitle(const ExpenseEntryScreenInputs& inputs);
QString previewMergedTag(const ExpenseEntryScreenInputs& inputs);
QString previewSubtitle(const ExpenseEntryScreenInputs& inputs);

struct InfoCard {
    QString title;
    QString subtitle;
    bool fromSharedImage = false;  // share icon and blue; else a bell and green
    bool opensViewer = false;      // only with recognised text
};
InfoCard infoCard(const ExpenseEntryScreenInputs& inputs);

// A tap on the preview: the image pager over these paths when every source
// has a picture, else the viewer of photos and notifications.
struct Opening {
    QStringList pagerPaths;
    bool sourcesViewer = false;
};
Opening openingFor(const QList<EntrySource>& sources);

// The viewer's two groups, split once when it opens: photos whose file is
// there, and captured notifications with text. A source that is neither is
// not shown.
struct ViewerGroups {
    QList<EntrySource> photos;
    QList<EntrySource> notifications;
};
ViewerGroups viewerGroups(const QList<EntrySource>& sources);

QString photosTabLabel(int count);
QString notificationsTabLabel(int count);
// "#" and the 1-based position; empty when fewer than two.
QString notificationTag(int index, int count);
QString pageCounter(int index, int count);

}  // namespace entry_sources

}  // namespace quillet
