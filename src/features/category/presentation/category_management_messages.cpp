/*
 * Turns the English message keys and failure texts of the category page into Korean, Japanese or
 * English. The message is matched against exact keys first, then against fragments, then against
 * prefixes, and the first match wins. The English text shown may differ from the key, so rewording
 * one does not change the other; rewording a key here or where it is produced breaks the match,
 * and the raw English appears.
 */
#include "features/category/presentation/category_management_messages.h"

#include "features/shared_ledger/domain/shared_ledger_write_failure.h"

namespace quillet {

namespace {

// The three texts stand in the order Korean, Japanese, English, here and in the constants below.
const Texts3 kAdded{QStringLiteral("카테고리가 추가되었습니다"), QStringLiteral("カテゴリーが追加されました"),
                    QStringLiteral("Category added")};
const Texts3 kUpdated{QStringLiteral("카테고리가 수정되었습니다"), QStringLiteral("カテゴリーが修正されました"),
                      QStringLiteral("Category updated")};
const Texts3 kDeleted{QStringLiteral("카테고리가 삭제되었습니다"), QStringLiteral("カテゴリーが削除されました"),
                      QStringLiteral("Category deleted")};
const Texts3 kEnterName{QStringLiteral("카테고리 이름을 입력해주세요"), QStringLiteral("カテゴリー名を入力してください"),
                        QStringLiteral("Please enter a category name")};
// Serves both the exact key "Category name already exists" and the duplicate failures of the
// stores.
const Texts3 kNameExists{QStringLiteral("이미 존재하는 카테고리 이름입니다"), QStringLiteral("すでに存在するカテゴリー名です"),
                         QStringLiteral("This category name already exists")};
const Texts3 kDefaultUndeletable{QStringLiteral("기본 카테고리는 삭제할 수 없습니다"),
                                 QStringLiteral("デフォルトカテゴリーは削除できません"),
                                 QStringLiteral("Default categories cannot be deleted")};
const Texts3 kHasExpenses{
    QStringLiteral("이 카테고리에 연결된 지출이 있어 삭제할 수 없어요. 지출의 카테고리를 먼저 바꿔주세요."),
    QStringLiteral("このカテゴリーに支出が残っているため削除できません。先に支出のカテゴリーを変更してください。"),
    QStringLiteral("This category still has expenses, so it can't be deleted. Move those expenses to another category first.")};
const Texts3 kNoTarget{
    QStringLiteral("지출을 옮길 카테고리가 없어 삭제할 수 없어요. 다른 카테고리를 먼저 만들어주세요."),
    QStringLiteral("支出を移動できるカテゴリーがないため削除できません。先に別のカテゴリーを作成してください。"),
    QStringLiteral("Can't delete: there is no other category to move expenses to. Create another category first.")};
const Texts3 kNotAuthorized{QStringLiteral("이 작업은 소유자와 관리자만 할 수 있어요."),
                            QStringLiteral("この操作はオーナーと管理者のみ行えます。"),
                            QStringLiteral("Only the owner and admins can do this.")};
const Texts3 kAddFailed{QStringLiteral("카테고리 추가에 실패했습니다"), QStringLiteral("カテゴリーの追加に失敗しました"),
                        QStringLiteral("Failed to add category")};
const Texts3 kUpdateFailed{QStringLiteral("카테고리 수정에 실패했습니다"), QStringLiteral("カテゴリーの修正に失敗しました"),
                           QStringLiteral("Failed to update category")};
const Texts3 kDeleteFailed{QStringLiteral("카테고리 삭제에 실패했습니다"), QStringLiteral("カテゴリーの削除に失敗しました"),
                           QStringLiteral("Failed to delete category")};

// Returns a pointer to one of the constants above, or null if nothing matches. Keep specific tests
// ahead of the general "Failed to" prefixes, which would otherwise swallow them.
const Texts3* textFor(const QString& message) {
    if (message == QLatin1String("Category added")) return &kAdded;
    if (message == QLatin1String("Category updated")) return &kUpdated;
    if (message == QLatin1String("Category deleted")) return &kDeleted;
    if (message == QLatin1String("Please enter a category name")) return &kEnterName;
    if (message == QLatin1String("Category name already exists")) return &kNameExists;
    if (message == QLatin1String("Default category cannot be deleted")) return &kDefaultUndeletable;
    if (message == QLatin1String("Shared category has linked expenses")) return &kHasExpenses;
    // "Failed to delete category: Move target category not found" also begins with the delete
    // prefix. Tested here first, it tells the user to create another category instead of only
    // reporting a failed deletion.
    if (message == QLatin1String("No category to move expenses to") ||
        (message.contains(QLatin1String("Move target")) && message.contains(QLatin1String("not found")))) {
        return &kNoTarget;
    }
    if (isSharedLedgerNotAuthorized(message)) return &kNotAuthorized;
    // Comes before the prefixes so that a text such as "Failed to add category: Duplicate name"
    // names the cause.
    if (isSharedLedgerDuplicate(message) || message.contains(QLatin1String("Duplicate"))) return &kNameExists;
    // Stores append the cause after these words, so only the start is compared. "Failed to delete
    // category: Failed to update category: ..." therefore counts as a delete, not an update.
    if (message.startsWith(QLatin1String("Failed to add"))) return &kAddFailed;
    if (message.startsWith(QLatin1String("Failed to update"))) return &kUpdateFailed;
    if (message.startsWith(QLatin1String("Failed to delete"))) return &kDeleteFailed;
    // Texts such as "Failed to load categories: ..." have no prefix entry above; without another
    // match they end here.
    return nullptr;
}

}  // namespace

QString localizeCategoryManagementMessage(AppLanguage language, const QString& message) {
    const Texts3* texts = textFor(message);
    // An unmatched message is returned unchanged, in whatever language it was written.
    return texts ? texts->in(language) : message;
}

}  // namespace quillet
