#pragma once

#include "widgets/sheet_frame.h"

#include <QString>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quillet {

// One offered icon and the caption under it (Korean in every language).
struct EmojiPickerChoice {
    QString iconName;
    QString caption;
};

// The sheet on which the icon of a category or a custom budget is chosen
// from 25 fixed icons. It stores nothing; choosing the current icon again
// still answers it.
class EmojiPickerBottomSheet : public SheetFrame {
    Q_OBJECT
public:
    explicit EmojiPickerBottomSheet(std::optional<QString> currentEmoji, QWidget* parent = nullptr);

    // The offered icons in grid order.
    static const std::vector<EmojiPickerChoice>& choices();
    // The offered icon that the current icon name (or old emoji) stands for.
    static std::optional<QString> selectedIconFor(const std::optional<QString>& currentEmoji);

    // The chosen icon name; none when dismissed.
    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, std::optional<QString> currentEmoji);
    const std::optional<QString>& result() const { return _choice; }
    void choose(const QString& iconName);

private:
    std::optional<QString> _choice;
};

}  // namespace quillet
