#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace quillet {

class PageHeader;

// The frame of a plain settings-like page: the app bar with its title over one
// scrolling column at most 700 wide, centred.
struct TitledPageColumn {
    static constexpr int kMaxColumnWidth = 700;

    PageHeader* header = nullptr;
    QVBoxLayout* outer = nullptr;   // the page's own layout, holding the header
    QVBoxLayout* column = nullptr;  // where the content goes

    static TitledPageColumn build(QWidget* page, const QString& title, const QString& columnName);
};

}  // namespace quillet
