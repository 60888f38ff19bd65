#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace quillet {

// A small centred panel that explains why a separate ledger cannot be shown
// and offers the step that fixes it: an icon in an accent circle, a title, a
// message and a filled button; a plain second button only when both its
// label and its action are given. At most 480 wide; scrolls when short.
class SharedLedgerOnboardingView : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString icon;  // a glyph name of the icon font
        QString title;
        QString message;
        QString actionLabel;
        std::function<void()> onAction;
        std::optional<QString> secondaryActionLabel = std::nullopt;
        std::function<void()> onSecondaryAction = {};
    };

    explicit SharedLedgerOnboardingView(Content content, QWidget* parent = nullptr);

    QPushButton* actionButton() const { return _action; }
    QPushButton* secondaryButton() const { return _secondary; }

private:
    QPushButton* _action = nullptr;
    QPushButton* _secondary = nullptr;
};

}  // namespace quillet
