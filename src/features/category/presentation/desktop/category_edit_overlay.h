#pragma once

#include "models/category.h"
#include "widgets/scrim_overlay.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillet {

class CategoryIconChoiceGrid;

// The add / edit dialog of the category page, drawn inside the page: the
// name (at most 10 characters, with a counter) and the icon grid. Until the
// user types, a chosen icon's caption becomes the name (when adding).
class CategoryEditOverlay : public ScrimOverlay {
public:
    CategoryEditOverlay(QWidget* parent, std::optional<Category> editing);

    std::function<void()> onCancel;
    std::function<void(const QString& name, const QString& icon)> onConfirm;

    const std::optional<Category>& editing() const { return _editing; }
    // While the store works nothing can be confirmed or cancelled twice.
    void setProcessing(bool processing);
    QLineEdit* nameField() const { return _name; }
    CategoryIconChoiceGrid* grid() const { return _grid; }
    QPushButton* confirmButton() const { return _confirm; }
    void confirm();

private:
    void updateCounter();

    std::optional<Category> _editing;
    QLineEdit* _name = nullptr;
    QLabel* _counter = nullptr;
    CategoryIconChoiceGrid* _grid = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _confirm = nullptr;
    bool _typedByUser = false;
    bool _processing = false;
};

}  // namespace quillet
