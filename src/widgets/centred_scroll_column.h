#pragma once

#include <QMargins>
#include <QString>

class QBoxLayout;
class QVBoxLayout;

namespace quillet {

// Adds to `into` a frameless scroll area holding a column of at most
// `maxWidth` pixels, centred across the page, and gives that column's
// layout (no margins, no spacing).
QVBoxLayout* addCentredScrollColumn(QBoxLayout* into, int maxWidth, const QMargins& pageMargins,
                                    const QString& columnName);

}  // namespace quillet
