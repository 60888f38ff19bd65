#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;

namespace quillet {

// The top row of a pushed page: a back arrow that pops the page through its
// guard, the title, and room for actions at the right.
class PageHeader : public QWidget {
public:
    PageHeader(const QString& title, QWidget* parent);

    QLabel* title() const { return _title; }
    void addAction(QWidget* action);
    // Replaces what the back arrow does (by default: pop through the guard).
    void setBackAction(std::function<void()> action) { _backAction = std::move(action); }

private:
    QLabel* _title;
    QHBoxLayout* _layout;
    std::function<void()> _backAction;
};

}  // namespace quillet
