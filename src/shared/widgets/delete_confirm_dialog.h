#pragma once

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// Asks before a deletion: an information glyph, the title, the message and
// two equal buttons, "취소" and a red "삭제" (these two words in every
// language unless the caller gives its own; titles and messages come from
// the caller).
class DeleteConfirmDialog : public QDialog {
    Q_OBJECT

public:
    DeleteConfirmDialog(const QString& title, const QString& message, QWidget* parent = nullptr,
                        const QString& cancelText = QStringLiteral("취소"),
                        const QString& deleteText = QStringLiteral("삭제"));

    // True for "삭제", false for "취소", none when dismissed otherwise (Escape).
    static QCoro::Task<std::optional<bool>> show(QWidget* parent, const QString& title, const QString& message);
    // The same with the caller's button texts.
    static QCoro::Task<std::optional<bool>> show(QWidget* parent, const QString& title, const QString& message,
                                                 const QString& cancelText, const QString& deleteText);
    std::optional<bool> answer() const { return _answer; }

private:
    std::optional<bool> _answer;
};

}  // namespace quillet
