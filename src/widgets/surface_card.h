#pragma once

#include <QMargins>
#include <QString>

class QFrame;
class QWidget;

namespace quillet {

// A rounded card in the palette's surface colour with a thin border, holding
// an empty column (no spacing) inside `margins`.
QFrame* surfaceCard(const QString& objectName, QWidget* parent, const QMargins& margins = QMargins(16, 8, 16, 8));

}  // namespace quillet
