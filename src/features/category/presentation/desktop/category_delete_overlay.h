#pragma once

#include "features/category/presentation/category_management_state.h"
#include "widgets/scrim_overlay.h"

#include <optional>

class QComboBox;
class QPushButton;

namespace quillet {

// The delete dialog of the category page, drawn inside the page: the
// category, how many expenses it holds and, when it holds any, where they
// move. "other" is the first choice when it can take them.
class CategoryDeleteOverlay : public ScrimOverlay {
public:
    CategoryDeleteOverlay(QWidget* parent, const CategoryDeleteInfo& info, const QList<Category>& movable);

    std::function<void()> onCancel;
    std::function<void(const std::optional<QString>& targetId)> onConfirm;

    const CategoryDeleteInfo& info() const { return _info; }
    std::optional<QString> targetId() const { return _target; }
    QComboBox* targets() const { return _targets; }
    QPushButton* deleteButton() const { return _delete; }
    void setProcessing(bool processing);
    void confirm();

    // "other" when it is among the movable categories, else the first, else none.
    static std::optional<QString> initialTarget(const QList<Category>& movable);
    // The expense count sentence in the current language.
    static QString expenseCountText(int count);

private:
    CategoryDeleteInfo _info;
    std::optional<QString> _target;
    QComboBox* _targets = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _delete = nullptr;
    bool _processing = false;
};

}  // namespace quillet
