/*
 * Offers two large rows, create and join, and gives back the one that was clicked. The constructor
 * builds both through addRow, whose click handler records the action and accepts the sheet; ask
 * docks the sheet at the bottom of the window and hands it to openForResult. The choice starts
 * empty and is set only by a click on a row, so another way of closing leaves none.
 */
#include "features/shared_ledger/presentation/desktop/add_shared_ledger_sheet.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {
// One name serves the row, its labels by suffix, and the lookup in row(), so a change here must
// keep the two actions apart.
QString addLedgerRowName(AddSharedLedgerSheet::Action action) {
    return action == AddSharedLedgerSheet::Action::create ? QStringLiteral("add_shared_ledger_create")
                                                          : QStringLiteral("add_shared_ledger_join");
}
}  // namespace

AddSharedLedgerSheet::AddSharedLedgerSheet(QWidget* parent) : SheetFrame(QStringLiteral("add_shared_ledger_sheet"), parent) {
    body()->addWidget(sheetTitle(tr3(QStringLiteral("가계부 추가"), QStringLiteral("家計簿を追加"), QStringLiteral("Add ledger")),
                                 QStringLiteral("add_shared_ledger_heading"), this));
    body()->addSpacing(4);
    addRow(Action::create, QStringLiteral("add_circle"),
           tr3(QStringLiteral("별도 가계부 만들기"), QStringLiteral("サブ家計簿を作成"), QStringLiteral("Create separate ledger")),
           tr3(QStringLiteral("새 별도 가계부를 만들어요. 예산 없이도 만들 수 있어요."),
               QStringLiteral("新しい別家計簿を作成します。予算なしでも作成できます。"),
               QStringLiteral("Create a new separate ledger. A budget is optional.")));
    addRow(Action::join, QStringLiteral("login"),
           tr3(QStringLiteral("초대 코드로 참여"), QStringLiteral("招待コードで参加"), QStringLiteral("Join with invite code")),
           tr3(QStringLiteral("받은 초대 코드를 입력해 다른 사람의 별도 가계부에 참여해요."),
               QStringLiteral("受け取った招待コードを入力して、他の人の別家計簿に参加します。"),
               QStringLiteral("Enter an invite code you received to join someone else's separate ledger.")));
}

QPushButton* AddSharedLedgerSheet::addRow(Action action, const QString& icon, const QString& title, const QString& subtitle) {
    const AppColors& colours = AppColors::of(this);
    auto* row = new QPushButton(this);
    row->setObjectName(addLedgerRowName(action));
    row->setAccessibleName(title);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(64);
    row->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;border-radius:12px;text-align:left;}"
                                      "QPushButton:hover,QPushButton:focus{background:%1;}")
                           .arg(cssColour(colours.surfaceMuted)));
    // The button has no text of its own: this layout puts the icon and the two lines on it, which
    // is why the accessible name is set above.
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(14);
    auto* glyph = colouredLine(IconFont::glyph(icon), addLedgerRowName(action) + QStringLiteral("_icon"), row, 24, QFont::Normal,
                               AppColors::primary);
    // The glyph needs the icon font in place of the text font that colouredLine was given.
    glyph->setFont(IconFont::font(24));
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(glyph, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = plainLabel(title, addLedgerRowName(action) + QStringLiteral("_title"), row, 15, QFont::DemiBold);
    QLabel* detail = mutedLabel(subtitle, addLedgerRowName(action) + QStringLiteral("_subtitle"), row);
    // Mouse events pass through the labels to the button, so a click on the words counts as one on
    // the row.
    for (QLabel* label : {heading, detail}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(heading);
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    connect(row, &QPushButton::clicked, this, [this, action] {
        // Set before accept, so that the choice is there when the closing sheet is read.
        _choice = action;
        accept();
    });
    body()->addWidget(row);
    return row;
}

QPushButton* AddSharedLedgerSheet::row(Action action) const { return findChild<QPushButton*>(addLedgerRowName(action)); }

QCoro::Task<std::optional<AddSharedLedgerSheet::Action>> AddSharedLedgerSheet::ask(QWidget* parent) {
    auto* sheet = new AddSharedLedgerSheet(parent);
    sheet->dockAtWindowBottom(560);
    return openForResult(sheet);
}

}  // namespace quillet
