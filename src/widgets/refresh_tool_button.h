#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace quillet {

// The round-arrow button of a page header that loads the page again; its
// tooltip names F5, which the page handles itself.
QToolButton* refreshToolButton(const QString& objectName, QWidget* parent);

}  // namespace quillet
