#pragma once

#include <QWidget>

#include <vector>

namespace quillet {

class FaqItem;

// "/help": the frequently asked questions, each opened in place, and where
// to ask further.
class DesktopHelpScreen : public QWidget {
public:
    explicit DesktopHelpScreen(QWidget* parent = nullptr);

    const std::vector<FaqItem*>& items() const { return _items; }

private:
    std::vector<FaqItem*> _items;
};

}  // namespace quillet
