#pragma once

#include <QLabel>

namespace quillet {

// A one-line label of plain text (a ledger's name) that is cut with an
// ellipsis to the width it gets, and may shrink below its text's width.
QLabel* elidedNameLabel(const QString& text, const QString& objectName, QWidget* parent);

}  // namespace quillet
