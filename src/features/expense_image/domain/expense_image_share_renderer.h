#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

namespace quillet {

class CurrencyFormatter;
struct Expense;

// The texts of the band that a shared receipt photo carries.
struct ExpenseShareOverlayInfo {
    QString amountText;
    std::optional<QString> storeText;  // none when blank
    QString dateTimeText;
    std::optional<QString> memoText;  // none when blank
    QString brandLabel;               // the application's name in the user's language

    // "yyyy.MM.dd (E) HH:mm" in the locale, the trimmed store and memo, the
    // amount rounded and formatted.
    static ExpenseShareOverlayInfo fromExpense(const Expense& expense, const QString& brandLabel,
                                               const CurrencyFormatter& formatter, const QString& localeName);
};

// Where the band's pieces go on a picture of a given size.
struct ExpenseShareOverlayLayout {
    struct Text {
        QString text;  // as laid out, with "…" when cut
        QRectF rect;
        qreal pixelSize = 0;
        int weight = 400;
        qreal opacity = 1;
        int maxLines = 1;
    };
    QList<Text> texts;  // amount, store, date and time, memo (the optional ones only when present)
    qreal blockTop = 0;
    qreal blockHeight = 0;  // T
    QRectF accentBar;
    qreal gradientTop = 0;
    Text brand;
    std::optional<QRectF> icon;
};

struct ExpenseShareRenderResult {
    QByteArray bytes;
    bool isPng = true;
};

// Composes a receipt photo with the band of its expense (amount, store,
// date and time, memo; the brand at the bottom right) into a PNG whose
// longer side is at most 2048 pixels. This desktop has no native JPEG
// compressor, so the result is always PNG.
class ExpenseImageShareRenderer {
public:
    // The photo is decoded directly at the output size. A photo that cannot
    // be read is a Failure, and nothing is produced.
    static Result<ExpenseShareRenderResult> render(const QByteArray& photo, const ExpenseShareOverlayInfo& info);
    static ExpenseShareOverlayLayout layoutOverlay(const QSizeF& size, const ExpenseShareOverlayInfo& info, bool withIcon);
    // Paints the band onto a picture of `size` (also the viewer's live preview).
    static void paintOverlay(QPainter& painter, const QSizeF& size, const ExpenseShareOverlayInfo& info,
                             const QImage* brandIcon);
    // The brand icon at 128 × 128, read once per process; none when it failed.
    static const QImage* loadBrandIcon();
    // Longer side above 2048: both sides scaled to 2048 on the longer, rounded.
    static QSize outputSize(const QSize& photo);
};

}  // namespace quillet
