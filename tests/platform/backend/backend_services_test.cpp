/*
 * Exercises stored procedures, functions, storage and error reporting through real client calls
 * against the fixture's backend. The setup registers one table, one bucket, one procedure and one
 * function, then signs in two users. Ownership is tested by letting one user act on what the other
 * stored. Failures are tested by asking the registered handlers to fail, or by injecting faults
 * into the backend that the following requests run into, so each fault must be used up or removed
 * before the next step.
 */
#include "support/dev_backend_fixture.h"

#include "platform/backend/backend_errors.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using devbackend::DevError;
using devbackend::DevReply;
using devbackend::FaultKind;
using devbackend::FunctionRequest;
using devbackend::ProcedureCall;

class BackendServicesTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        backend().registerTable({.name = QStringLiteral("notes")});
        backend().registerBucket({.name = QStringLiteral("expense-images")});
        // Counts the caller's own notes: a procedure sees only its caller.
        backend().registerProcedure({QStringLiteral("count_my_notes"), [](const ProcedureCall& call) {
                                         int mine = 0;
                                         for (const Json& row : call.backend.rows(QStringLiteral("notes"))) {
                                             // The inserts in the tests send no user_id, so a
                                             // count of 2 for Alice also shows that the backend
                                             // put the caller's id on her rows.
                                             mine += jsonString(row["user_id"]) == call.userId ? 1 : 0;
                                         }
                                         if (call.args.value("p_fail", false)) throw DevError(400, QStringLiteral("P0001"), QStringLiteral("asked to fail"));
                                         // The answer is an array holding one row, which rpcSingle
                                         // hands back as a plain object. Without p_device_id the
                                         // echo field is null.
                                         return Json::array({{{"owner", toStd(call.userId)}, {"count", mine}, {"echo", call.args.value("p_device_id", Json())}}});
                                     }});
        backend().registerFunction({QStringLiteral("echo"), [](const FunctionRequest& request) {
                                        const Json body = parseJson(request.body);
                                        // The request body chooses the answer's status, so a test
                                        // gets a 429 by sending status 429. Without that field the
                                        // answer is 200.
                                        const int status = body.value("status", 200);
                                        // The inner lambda runs at once and yields the x-extra
                                        // header, or an empty value when it is absent. Names are
                                        // lowered before comparing, so the header's case in
                                        // transit does not matter.
                                        return DevReply::json(status, Json{{"user", toStd(request.userId)}, {"got", body}, {"extra", toStd(QString::fromUtf8(request.headers.isEmpty() ? QByteArray() : [&] {
                                                                                  for (const auto& [k, v] : request.headers) if (k.toLower() == "x-extra") return v;
                                                                                  return QByteArray();
                                                                              }()))}});
                                    }});
        alice = signedInClient(QStringLiteral("alice@example.com"));
        bob = signedInClient(QStringLiteral("bob@example.com"));
    }
    // As members of the derived class, both clients are destroyed before the base fixture's own
    // members.
    std::unique_ptr<BackendClient> alice;
    std::unique_ptr<BackendClient> bob;
};

TEST_F(BackendServicesTest, AProcedureAnswersForItsCallerOnly) {
    await(alice->from(QStringLiteral("notes")).insert(std::vector<Json>{{{"t", 1}}, {{"t", 2}}}).execute());
    await(bob->from(QStringLiteral("notes")).insert(Json{{"t", 3}}).execute());
    const Json aliceRow = await(alice->rpcSingle(QStringLiteral("count_my_notes"), Json{{"p_device_id", "pc-1"}}));
    EXPECT_EQ(aliceRow["count"], 2);
    EXPECT_EQ(aliceRow["echo"], "pc-1");
    EXPECT_EQ(aliceRow["owner"], toStd(userIdOf(*alice)));
    EXPECT_EQ(await(bob->rpcSingle(QStringLiteral("count_my_notes")))["count"], 1);

    try {
        await(alice->rpc(QStringLiteral("count_my_notes"), Json{{"p_fail", true}}));
        // FAIL also returns from the test, so it is reached only when the call above did not
        // throw.
        FAIL();
    } catch (const BackendError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("P0001"));
        EXPECT_EQ(error.status(), 400);
    }
    EXPECT_THROW(await(newClient()->rpc(QStringLiteral("count_my_notes"))), BackendError);  // signed out
    EXPECT_THROW(await(alice->rpc(QStringLiteral("no_such_procedure"))), BackendError);
}

TEST_F(BackendServicesTest, AFunctionAnswerOutsideTwoHundredsIsAnErrorWithStatusAndBody) {
    const FunctionResponse ok = await(alice->functions().invoke(QStringLiteral("echo"), Json{{"q", "hi"}}, {{"x-extra", "yes"}}));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.data["got"]["q"], "hi");
    EXPECT_EQ(ok.data["extra"], "yes");
    EXPECT_EQ(ok.data["user"], toStd(userIdOf(*alice)));
    // The function echoes its input whatever the status, so finding "boom" in error.body() proves
    // that the body of a failed answer is kept.
    for (int status : {400, 429, 503}) {
        try {
            await(alice->functions().invoke(QStringLiteral("echo"), Json{{"status", status}, {"q", "boom"}}));
            FAIL() << status;
        } catch (const FunctionError& error) {
            EXPECT_EQ(error.status(), status);
            EXPECT_EQ(parseJson(error.body())["got"]["q"], "boom");
        }
    }
    EXPECT_THROW(await(newClient()->functions().invoke(QStringLiteral("echo"), Json::object())), FunctionError);  // needs a user
}

TEST_F(BackendServicesTest, StorageRoundTripStaysWithinTheOwnersPrefix) {
    StorageBucket images = alice->storage(QStringLiteral("expense-images"));
    // Object paths begin with the owner's user id. The same path is refused to Bob below because
    // that first folder is not his.
    const QString prefix = userIdOf(*alice) + QStringLiteral("/cloud-1/");
    await(images.upload(prefix + QStringLiteral("thumb.jpg"), "first", {.contentType = QStringLiteral("image/jpeg"), .upsert = true}));
    // Upsert lets the second upload replace the first under the same name, so the download below
    // reads "second".
    await(images.upload(prefix + QStringLiteral("thumb.jpg"), "second", {.contentType = QStringLiteral("image/jpeg"), .upsert = true}));
    await(images.upload(prefix + QStringLiteral("original.jpg"), "big", {.contentType = QStringLiteral("image/jpeg")}));
    EXPECT_THROW(await(images.upload(prefix + QStringLiteral("original.jpg"), "again", {})), BackendError);  // no upsert: taken
    EXPECT_EQ(await(images.download(prefix + QStringLiteral("thumb.jpg"))), QByteArray("second"));

    const auto listed = await(images.list(userIdOf(*alice) + QStringLiteral("/cloud-1")));
    ASSERT_EQ(listed.size(), 2u);
    // The listing is in name order, not upload order: thumb.jpg was stored first but comes second.
    // Its size of 6 is the length of "second", the replaced content.
    EXPECT_EQ(listed[0].name, QStringLiteral("original.jpg"));
    EXPECT_EQ(listed[1].size, 6);
    // One level higher, the two files show up as a single folder entry for cloud-1.
    const auto folders = await(images.list(userIdOf(*alice)));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(folders[0].isFolder);

    // Bob reaches none of it, and cannot write under Alice's prefix.
    StorageBucket bobImages = bob->storage(QStringLiteral("expense-images"));
    // Bob's attempts run while Alice's files still exist, so a refusal cannot be put down to a
    // missing object. Listing differs from the other calls: it gives him an empty result instead
    // of an error.
    EXPECT_THROW(await(bobImages.download(prefix + QStringLiteral("thumb.jpg"))), BackendError);
    EXPECT_THROW(await(bobImages.upload(prefix + QStringLiteral("thumb.jpg"), "evil", {.upsert = true})), BackendError);
    EXPECT_THROW(await(bobImages.remove({prefix + QStringLiteral("thumb.jpg")})), BackendError);
    EXPECT_TRUE(await(bobImages.list(userIdOf(*alice))).empty());

    const QStringList removed = await(images.remove({prefix + QStringLiteral("original.jpg"), prefix + QStringLiteral("thumb.jpg")}));
    EXPECT_EQ(removed.size(), 2);
    EXPECT_THROW(await(images.download(prefix + QStringLiteral("thumb.jpg"))), BackendError);  // gone
    EXPECT_THROW(await(images.download(userIdOf(*alice) + QStringLiteral("/../x"))), Error);    // refused before sending
}

TEST_F(BackendServicesTest, EachInjectedFaultReachesTheCallerAsTheRightError) {
    // Builds a new query for each step, so the short time-out set on one does not carry over to
    // the next.
    auto notes = [&] { return alice->from(QStringLiteral("notes")).select(); };
    auto& faults = backend().faults();

    // With times = 1 the fault is spent on a single request and needs no removal before the next
    // step.
    faults.inject({.kind = FaultKind::timeout, .pathPrefix = QStringLiteral("/rest/v1/notes"), .times = 1});
    EXPECT_THROW(await(notes().timeout(300).rows()), TimeoutError);

    // Qt sends a read again once when a kept-alive connection drops, so the
    // fault stays until it is removed.
    const int drop = faults.inject({.kind = FaultKind::dropConnection, .pathPrefix = QStringLiteral("/rest/v1/notes")});
    // The time-out handler stands first, so a time-out is reported as such even if its type
    // derives from NetworkError.
    try {
        await(notes().rows());
        FAIL();
    } catch (const TimeoutError&) {
        FAIL() << "a dropped connection is no time-out";
    } catch (const NetworkError&) {
    }
    // Otherwise the next read would be dropped too and never show its 503.
    faults.remove(drop);

    faults.inject({.kind = FaultKind::serverError, .pathPrefix = QStringLiteral("/rest/v1/notes"), .status = 503, .times = 1});
    try {
        await(notes().rows());
        FAIL();
    } catch (const BackendError& error) {
        EXPECT_EQ(error.status(), 503);
    }

    faults.inject({.kind = FaultKind::errorCode, .pathPrefix = QStringLiteral("/rest/v1/notes"), .status = 403, .code = QStringLiteral("42501"),
                   .message = QStringLiteral("permission denied"), .times = 1});
    try {
        await(notes().rows());
        FAIL();
    } catch (const BackendError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("42501"));
        // Only the first 17 characters, the length of "permission denied", are compared, so text
        // appended to the message does not matter.
        EXPECT_EQ(error.message().left(17), QStringLiteral("permission denied"));
    }

    // Only the third matching request fails.
    faults.clear();
    faults.inject({.kind = FaultKind::serverError, .method = "POST", .pathPrefix = QStringLiteral("/rest/v1/notes"), .nth = 3});
    // Inserts 1, 2 and 4 succeed and insert 3 throws.
    for (int i = 1; i <= 4; ++i) {
        if (i == 3) EXPECT_THROW(await(alice->from(QStringLiteral("notes")).insert(Json{{"i", i}}).execute()), BackendError);
        else EXPECT_NO_THROW(await(alice->from(QStringLiteral("notes")).insert(Json{{"i", i}}).execute()));
    }
    // Three rows from four inserts: the failed one stored nothing. This read is not a POST, so the
    // fault does not count it.
    EXPECT_EQ(await(notes().rows()).size(), 3u);
    // The log includes the failed request as well. Another insert earlier in this test would
    // change both this count and the row count.
    EXPECT_EQ(backend().requestLog().count("POST", QStringLiteral("/rest/v1/notes")), 4);

    // An empty object would make the function answer 200, so the 502 can come only from the fault.
    faults.inject({.kind = FaultKind::serverError, .pathPrefix = QStringLiteral("/functions/v1/echo"), .status = 502, .times = 1});
    try {
        await(alice->functions().invoke(QStringLiteral("echo"), Json::object()));
        FAIL();
    } catch (const FunctionError& error) {
        EXPECT_EQ(error.status(), 502);
    }
}

}  // namespace
}  // namespace quillet
