#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quillet {

// The flat card of the statistics tab's sections: an icon and a title over
// the content, with an optional control at the right of the title.
class DesktopStatsCard : public QWidget {
public:
    DesktopStatsCard(const QString& title, const QString& iconName, QWidget* parent = nullptr);

    // The card owns the content from then on; a new one replaces the old.
    void setContent(QWidget* content);
    void setTrailing(QWidget* trailing);
    QWidget* content() const { return _content; }
    QLabel* title() const { return _title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _title;
    QHBoxLayout* _header;
    QVBoxLayout* _layout;
    QWidget* _content = nullptr;
    QWidget* _trailing = nullptr;
};

}  // namespace quillet
