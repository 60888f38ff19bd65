/*
 * Checks how a failed shared ledger write becomes a text that callers can sort by cause. The error
 * is turned into a message whose prefix marks a refusal or a conflict, and two predicates read
 * that mark back from the text alone. A second check covers writes that raise no error but touch
 * no row: these are turned into an exception of their own, which the first function then marks as
 * a refusal.
 */
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"

#include "base/json.h"
#include "platform/backend/backend_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillet {
namespace {

const QString kAction = QStringLiteral("Failed to delete shared expense");

TEST(SharedLedgerWriteFailureTest, RefusalsAndConflictsAreMarkedAndOtherErrorsKeepTheirText) {
    enum class Mark { notAuthorized, duplicate, none };
    // The errors are held as exception_ptr so that one table can mix unrelated exception types.
    struct Case {
        const char* name;
        std::exception_ptr error;
        Mark mark;
    };
    // Either the code or the message is enough for a mark, and message matching ignores case. When
    // both marks fit, as with 23505 plus a row-level security message, the refusal wins. Marked
    // texts drop the error's own wording; the others keep it after the action.
    const Case cases[] = {
        {"no rows, any label", std::make_exception_ptr(SharedLedgerRemoteNoRowsAffected("sync_shared_expenses soft delete")),
         Mark::notAuthorized},
        {"42501 whatever the message", std::make_exception_ptr(BackendError(403, "42501", "nope")), Mark::notAuthorized},
        {"row-level security without a code",
         std::make_exception_ptr(BackendError(403, "", "new row violates ROW-LEVEL Security policy")),
         Mark::notAuthorized},
        {"23505", std::make_exception_ptr(BackendError(409, "23505", "conflict")), Mark::duplicate},
        {"duplicate key value", std::make_exception_ptr(BackendError(409, "", "Duplicate key value violates unique")),
         Mark::duplicate},
        {"privilege and duplicate", std::make_exception_ptr(BackendError(409, "23505", "row-level security")),
         Mark::notAuthorized},
        {"time-out", std::make_exception_ptr(TimeoutError(15000)), Mark::none},
        {"other error", std::make_exception_ptr(std::runtime_error("disk full")), Mark::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = sharedLedgerWriteFailureMessage(kAction, c.error);
        switch (c.mark) {
        case Mark::notAuthorized:
            EXPECT_EQ(text, "not_authorized: " + kAction);
            break;
        case Mark::duplicate:
            EXPECT_EQ(text, "duplicate_unique: " + kAction);
            break;
        case Mark::none:
            EXPECT_EQ(text, kAction + ": " + describeException(c.error));
            break;
        }
        // Both predicates run on each case, so an unmarked text must fail both and a marked one
        // must not pass as the other kind.
        EXPECT_EQ(isSharedLedgerNotAuthorized(text), c.mark == Mark::notAuthorized);
        EXPECT_EQ(isSharedLedgerDuplicate(text), c.mark == Mark::duplicate);
    }
}

TEST(SharedLedgerWriteFailureTest, OnlyAListWithARowCountsAsAWriteThatTookPlace) {
    const QString label = QStringLiteral("sync_shared_custom_budgets partial update");
    struct Case {
        const char* name;
        Json rows;
    };
    // The single map holds a row's field, yet it is refused like null and the empty list: the
    // answer has to be an array with at least one entry.
    const Case refused[] = {
        {"empty list", Json::array()},
        {"absent", Json(nullptr)},
        {"single map", Json{{"cloud_id", "c-1"}}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            ensureSharedRemoteRowsAffected(c.rows, label);
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test by itself.
            ADD_FAILURE() << "passed";
        } catch (const SharedLedgerRemoteNoRowsAffected& error) {
            EXPECT_EQ(error.label(), label);
            EXPECT_EQ(error.message(), "SharedLedgerRemoteNoRowsAffected(" + label + ")");
        }
    }
    EXPECT_NO_THROW(ensureSharedRemoteRowsAffected(Json::array({Json{{"cloud_id", "c-1"}}}), label));
}

}  // namespace
}  // namespace quillet
