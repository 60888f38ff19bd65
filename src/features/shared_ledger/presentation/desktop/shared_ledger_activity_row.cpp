/*
 * Turns one activity entry into an icon, a sentence and a time. The constructor does all the work
 * through the static text helpers: summary feeds sentence, and timeText fills the second line.
 * Entry, name and formatter are used only during construction, so a row does not follow later
 * changes and has to be rebuilt to show them.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_activity_row.h"

#include "core/currency/currency_formatter.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace quillet {

namespace {

struct ActivityIcon {
    QString name;
    QColor colour;
};

// The colour marks the kind of change: additions and deletions stand out, while edits and moves
// share the hint colour. There is no default case, so compilers can warn when an action is added
// without an icon.
ActivityIcon activityIconOf(SharedActivityAction action, const AppColors& colors) {
    switch (action) {
    case SharedActivityAction::added: return {QStringLiteral("add_circle_outline"), AppColors::primary};
    case SharedActivityAction::edited: return {QStringLiteral("edit"), colors.textHint};
    case SharedActivityAction::deleted: return {QStringLiteral("delete"), AppColors::danger};
    case SharedActivityAction::movedIn: return {QStringLiteral("call_received"), colors.textHint};
    case SharedActivityAction::movedOut: return {QStringLiteral("call_made"), colors.textHint};
    }
    // Reached only by a value outside the listed actions; the row still gets a neutral icon.
    return {QStringLiteral("history"), colors.textHint};
}

}  // namespace

// Either part may be missing. A blank store is skipped so that no stray space leads the text, and
// with neither part the result is empty.
QString SharedLedgerActivityRow::summary(const SharedActivityEntry& entry, const CurrencyFormatter& formatter) {
    QStringList parts;
    const QString store = entry.summaryStore.value_or(QString()).trimmed();
    if (!store.isEmpty()) parts << store;
    // Tests whether an amount is there, not its value, so an amount of 0 is still shown. The cut
    // goes toward zero: 12.9 becomes 12 and -12.9 becomes -12.
    if (entry.summaryAmount) {
        // Cut to the whole number, as the log was written.
        const qint64 whole = qint64(std::trunc(*entry.summaryAmount));
        parts << formatter.attachSymbol(formatter.formatNumber(whole));
    }
    return parts.join(QLatin1Char(' '));
}

// Each language has its whole sentence per action because the word order differs: "Mina" and "Cafe
// 12" give "Mina added Cafe 12" in English, while Korean and Japanese put the verb last.
QString SharedLedgerActivityRow::sentence(SharedActivityAction action, const QString& actor, const QString& summary) {
    switch (action) {
    case SharedActivityAction::added:
        return tr3(actor + QStringLiteral("님이 ") + summary + QStringLiteral(" 추가"), actor + QStringLiteral("さんが") + summary + QStringLiteral("を追加"),
                   actor + QStringLiteral(" added ") + summary);
    case SharedActivityAction::edited:
        return tr3(actor + QStringLiteral("님이 ") + summary + QStringLiteral(" 수정"), actor + QStringLiteral("さんが") + summary + QStringLiteral("を編集"),
                   actor + QStringLiteral(" edited ") + summary);
    case SharedActivityAction::deleted:
        return tr3(actor + QStringLiteral("님이 ") + summary + QStringLiteral(" 삭제"), actor + QStringLiteral("さんが") + summary + QStringLiteral("を削除"),
                   actor + QStringLiteral(" deleted ") + summary);
    case SharedActivityAction::movedIn:
        return tr3(actor + QStringLiteral("님이 ") + summary + QStringLiteral("을(를) 다른 가계부에서 가져옴"),
                   actor + QStringLiteral("さんが") + summary + QStringLiteral("を別の家計簿から移動"),
                   actor + QStringLiteral(" moved ") + summary + QStringLiteral(" in from another ledger"));
    case SharedActivityAction::movedOut:
        return tr3(actor + QStringLiteral("님이 ") + summary + QStringLiteral("을(를) 다른 가계부로 옮김"),
                   actor + QStringLiteral("さんが") + summary + QStringLiteral("を別の家計簿へ移動"),
                   actor + QStringLiteral(" moved ") + summary + QStringLiteral(" to another ledger"));
    }
    // An unlisted action falls back to the bare summary, without the actor.
    return summary;
}

// The instant is moved to the computer's time zone first, so the same entry can show another hour,
// or even another day, elsewhere.
QString SharedLedgerActivityRow::timeText(const Instant& createdAt) {
    const QDateTime local = createdAt.toDateTime().toLocalTime();
    // A fixed English locale keeps the month as "Mar" whatever the system language is. The Korean
    // and Japanese patterns use only numbers, so it suits them as well.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(local, tr3(QStringLiteral("M월 d일 HH:mm"), QStringLiteral("M月d日 HH:mm"), QStringLiteral("MMM d, HH:mm")));
}

SharedLedgerActivityRow::SharedLedgerActivityRow(const SharedActivityEntry& entry, const std::optional<QString>& actorName,
                                                 const CurrencyFormatter& formatter, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shared_activity_row_") + entry.id);
    // Colours are looked up through the parent when there is one; a row built without a parent
    // uses itself.
    const AppColors& colors = AppColors::of(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(12);
    const ActivityIcon icon = activityIconOf(entry.action, colors);
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("shared_activity_icon_") + icon.name);
    iconLabel->setPixmap(IconFont::icon(icon.name, icon.colour, 18).pixmap(18, 18));
    // Both cells start at the top of the row; the 2 pixels lower the icon a little against the
    // first text line.
    iconLabel->setContentsMargins(0, 2, 0, 0);
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    const QString actor =
        actorName.value_or(tr3(QStringLiteral("알 수 없는 멤버"), QStringLiteral("不明なメンバー"), QStringLiteral("Unknown member")));
    _sentence = plainLabel(sentence(entry.action, actor, summary(entry, formatter)), QStringLiteral("shared_activity_sentence"), this, 15);
    _sentence->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(colors.textPrimary)));
    column->addWidget(_sentence);
    _time = colouredLine(timeText(entry.createdAt), QStringLiteral("shared_activity_time"), this, 12, QFont::Normal, colors.textHint);
    column->addWidget(_time);
    // The stretch gives the text all the width the icon leaves.
    row->addLayout(column, 1);
}

}  // namespace quillet
