#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quillet {

// Clipboard text copied from a spreadsheet as lines of tab-separated cells.
// Lines end at a line feed (a carriage return before it is left to the
// cell's trimming); lines that are blank after trimming are dropped. A cell
// that a spreadsheet quoted because it holds a tab, a line break or a quote
// ("a""b" for a"b) stays one cell with its quotes removed; a quote that
// opens no such cell is an ordinary character.
QList<QStringList> splitPastedCells(const QString& text);

}  // namespace quillet
