#pragma once

#include "features/stats/presentation/widgets/desktop_compact_category_row.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class CurrencyFormatter;
class DesktopMiniDonut;

// One category of a compact card, already sorted largest first.
struct DesktopCategoryPanelEntry {
    QString categoryId;
    QString name;
    qint64 amount = 0;
    double share = 0.0;  // 0 to 1
};

// What both compact category cards show under their title: the small ring
// of the four largest categories and the rest, a row for each of the four
// and one row for the rest, whose tooltip lists what it holds.
class DesktopCategoryPanelBody : public QWidget {
public:
    static constexpr int kTopCount = 4;

    // `onTap` gets the entry's position, or none for the rest row.
    DesktopCategoryPanelBody(const QList<DesktopCategoryPanelEntry>& entries,
                             std::shared_ptr<const CurrencyFormatter> formatter,
                             std::function<void(std::optional<int>)> onTap, QWidget* parent = nullptr);

    // Other entries in the rows there are: false, and nothing changed, when
    // they need another number of rows or a rest row where there is none
    // (or none where there is one).
    bool setEntries(const QList<DesktopCategoryPanelEntry>& entries);
    const QList<DesktopCategoryPanelEntry>& entries() const { return _entries; }

    // Previous amounts per entry (the same order), or none for the shares.
    void setPreviousAmounts(const std::optional<QList<qint64>>& previous);

    const QList<DesktopCompactCategoryRow*>& rows() const { return _rows; }
    DesktopCompactCategoryRow* restRow() const { return _restRow; }
    DesktopMiniDonut* donut() const { return _donut; }

    // "12.3%": the share times 100 with one decimal.
    static QString shareText(double share);
    static QColor paletteColour(int position);
    static const QColor kRestColour;

private:
    void showRest();

    QList<DesktopCategoryPanelEntry> _entries;
    std::shared_ptr<const CurrencyFormatter> _formatter;
    QList<DesktopCompactCategoryRow*> _rows;
    DesktopCompactCategoryRow* _restRow = nullptr;
    DesktopMiniDonut* _donut = nullptr;
};

// The centred one-line texts of a card without rows.
QWidget* desktopCategoryPanelMessage(const QString& text, QWidget* parent);
// The title of both compact cards.
QString desktopCategoryPanelTitle();
QString desktopCategoryPanelNoSpendingText();

}  // namespace quillet
