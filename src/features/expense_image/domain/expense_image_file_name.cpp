#include "features/expense_image/domain/expense_image_file_name.h"

#include "core/rounding.h"
#include "models/expense.h"

#include <QRegularExpression>

namespace quillet {

QString ExpenseImageFileName::cleanStoreName(const QString& store) {
    // Control characters other than tabs and line breaks (which count as blanks).
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x08\\x0e-\\x1f\\x7f]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString name = store;
    name.remove(refused);
    name = name.trimmed().replace(blanks, QStringLiteral(" "));
    if (name.size() > kStoreNameUnits) {
        int cut = kStoreNameUnits;
        // Half of a pair alone is not a character any file system takes.
        if (name.at(cut - 1).isHighSurrogate()) --cut;
        name.truncate(cut);
    }
    // Windows drops (or refuses) dots and blanks at the end of a name part.
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))) name.chop(1);
    return name;
}

QString ExpenseImageFileName::suggested(const std::optional<Expense>& expense, int pageIndex, int pageCount,
                                        const QDateTime& now) {
    const QString suffix = pageCount > 1 ? QStringLiteral("_%1").arg(pageIndex + 1) : QString();
    if (!expense) return QStringLiteral("photo_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + suffix + ".jpg";
    const QString date = QDateTime::fromMSecsSinceEpoch(expense->date).toString(QStringLiteral("yyyy-MM-dd"));
    const QString amount = QString::number(roundHalfAwayFromZero(expense->amount));
    return date + "_" + cleanStoreName(expense->store) + "_" + amount + suffix + ".jpg";
}

QString ExpenseImageFileName::withInfo(const QString& suggestedName, bool isPng) {
    QString stem = suggestedName;
    if (stem.endsWith(QStringLiteral(".jpg"))) stem.chop(4);
    return stem + (isPng ? QStringLiteral("_info.png") : QStringLiteral("_info.jpg"));
}

}  // namespace quillet
