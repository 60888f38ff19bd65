/*
 * Asks a two-way question in a modal sheet and gives the choice back to a coroutine. Each button
 * stores its mode in _answer and closes the dialog; ask() waits for the finished signal, reads the
 * answer and disposes of the sheet. A sheet closed in another way leaves _answer empty, which
 * callers receive as no choice.
 */
#include "features/expense_image/presentation/widgets/expense_share_mode_sheet.h"

#include "features/expense_image/presentation/widgets/expense_image_texts.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

namespace {

// Builds a button whose text lies in child labels, since a QPushButton's own text cannot mix two
// styles. The labels let mouse events through, otherwise a click on the words would not reach the
// button. Without a subtitle the button is lower, 48 instead of 64, and has no second label.
QPushButton* choiceButton(const QString& title, const QString& subtitle, const QString& name,
                          QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setProperty("outlined", true);
    button->setMinimumHeight(subtitle.isEmpty() ? 48 : 64);
    auto* layout = new QVBoxLayout(button);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(2);
    auto* titleLabel = plainLabel(title, name + QStringLiteral("Title"), button, 15,
                                  QFont::Medium);
    titleLabel->setWordWrap(false);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* subtitleLabel = mutedLabel(subtitle, name + QStringLiteral("Subtitle"), button);
        subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(subtitleLabel);
    }
    return button;
}

}  // namespace

ExpenseShareModeSheet::ExpenseShareModeSheet(QWidget* parent) : QDialog(parent) {
    using namespace expense_image_texts;
    setObjectName(QStringLiteral("expenseShareModeSheet"));
    setModal(true);
    setMinimumWidth(340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    QPushButton* imageOnly =
        choiceButton(shareImageOnly().current(), {}, QStringLiteral("shareImageOnly"), this);
    QPushButton* withInfo = choiceButton(shareWithInfo().current(),
                                         shareWithInfoSubtitle().current(), QStringLiteral("shareWithInfo"), this);
    layout->addWidget(imageOnly);
    layout->addWidget(withInfo);
    connect(imageOnly, &QPushButton::clicked, this, [this] {
        // The answer has to be set before done(), because done() emits finished and ask() reads
        // the answer after that signal.
        _answer = ExpenseShareMode::imageOnly;
        done(QDialog::Accepted);
    });
    connect(withInfo, &QPushButton::clicked, this, [this] {
        _answer = ExpenseShareMode::withInfo;
        done(QDialog::Accepted);
    });
}

QCoro::Task<std::optional<ExpenseShareMode>> ExpenseShareModeSheet::ask(QWidget* parent) {
    // open() returns at once, so the sheet must live on the heap across the await. The parent may
    // delete it meanwhile; the QPointer then turns null and the result is no choice.
    QPointer<ExpenseShareModeSheet> sheet = new ExpenseShareModeSheet(parent);
    sheet->open();
    co_await qCoro(sheet.data(), &QDialog::finished);
    if (!sheet) co_return std::nullopt;
    const std::optional<ExpenseShareMode> answer = sheet->answer();
    sheet->deleteLater();
    co_return answer;
}

}  // namespace quillet
