/*
 * Walks the detail page through two viewers in each screenshot language and writes a PNG at every
 * stop. Control runs as open, wait, grab, dismiss, and each overlay is closed before the next one
 * is tapped open. Both viewers get the page and one question, while the owner's pass goes on to
 * the invite dialog and the members sheet. The checks cover that the widgets appear and the images
 * save, not what the images look like.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_invite_dialog.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_members_sheet.h"
#include "support/scoped_language.h"
#include "support/visible_dialog.h"
#include "theme/app_theme.h"
#include "shared_ledger_detail_fixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The detail page as the owner and as a member, the delete and leave
// questions, the invite dialog and the members sheet in every language, for
// a person to look at under the build folder.
class SharedLedgerDetailScreenshotTest : public test::SharedLedgerDetailFixture {
protected:
    // Lets the page's slide-in end and the layout settle.
    void settle() { test::processEventsUntil([] { return false; }, 450); }
};

TEST_F(SharedLedgerDetailScreenshotTest, RendersTheDetailPageItsDialogsAndTheMembersSheet) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/shared_ledger_detail"));
    // QPixmap::save does not create missing folders, so the path has to exist before the first
    // grab.
    ASSERT_TRUE(QDir().mkpath(folder));
    AppTheme::apply(*qApp, false);
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        // The ASSERT_TRUE inside returns from the lambda only, so a null widget is recorded as a
        // failure and the test carries on. That is why invite is still tested for null after its
        // save.
        const auto save = [&](QWidget* widget, const char* name) {
            ASSERT_TRUE(widget) << name;
            settle();
            EXPECT_TRUE(widget->grab().save(QStringLiteral("%1/%2_%3.png").arg(folder, QString::fromLatin1(name), QString::fromLatin1(code))));
        };
        for (test::PhoneSimulator* who : {owner.get(), member.get()}) {
            const bool owns = who == owner.get();
            viewAs(*who);
            SharedLedgerDetailScreen* screen = openDetail(groupId);
            ASSERT_TRUE(screen);
            ASSERT_TRUE(membersLoaded());
            save(window(), owns ? "detail_owner" : "detail_member");
            const QString dialog = owns ? QStringLiteral("shared_ledger_delete_dialog") : QStringLiteral("shared_ledger_leave_dialog");
            tap(*screen, owns ? QStringLiteral("delete") : QStringLiteral("leave"));
            ASSERT_TRUE(test::processEventsUntil([&] { return overlay(dialog) != nullptr; }));
            save(window(), owns ? "delete_dialog" : "leave_dialog");
            // Answering false has to leave the ledger in place, because the member's pass and the
            // later languages open the same groupId again.
            ASSERT_TRUE(answer(dialog, false));
            if (!owns) continue;
            tap(*screen, QStringLiteral("invite"));
            SharedLedgerInviteDialog* invite = test::visibleDialog<SharedLedgerInviteDialog>(*window());
            save(invite, "invite_dialog");
            if (invite) invite->accept();
            settle();
            tap(*screen, QStringLiteral("members"));
            SharedLedgerMembersSheet* sheet = test::visibleDialog<SharedLedgerMembersSheet>(*window());
            ASSERT_TRUE(sheet);
            test::processEventsUntil([&] { return sheet->state() == SharedLedgerMembersSheet::State::list; });
            save(sheet, "members_sheet");
            sheet->reject();
            settle();
        }
    }
}

}  // namespace
}  // namespace quillet
