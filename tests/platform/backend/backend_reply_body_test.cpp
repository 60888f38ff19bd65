#include "platform/backend/backend_errors.h"
#include "platform/backend/backend_http.h"
#include "support/await_task.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// What a reply's body parses to, or the error text it is refused with.
struct ParsedOrRefused {
    std::string json;
    QString refusal;
    bool operator==(const ParsedOrRefused&) const = default;
};

ParsedOrRefused inlineParse(const HttpReply& reply) {
    try {
        return {parsedReplyBody(reply).dump(), {}};
    } catch (const BackendError& error) {
        return {{}, error.message()};
    }
}

ParsedOrRefused offThreadParse(const HttpReply& reply) {
    try {
        return {test::awaitTask(parsedReplyBodyOffThread(reply)).dump(), {}};
    } catch (const BackendError& error) {
        return {{}, error.message()};
    }
}

// A page of rows as the backend sends it, past the size parsed off the thread.
QByteArray largePage(int rows) {
    QByteArray page = "[";
    for (int i = 0; i < rows; ++i) {
        if (i > 0) page += ',';
        page += QStringLiteral(R"({"cloud_id":"row-%1","store":"스타벅스 駅前 Café %1","amount":%2,"memo":null})")
                    .arg(i)
                    .arg(1000.5 + i)
                    .toUtf8();
    }
    return page + "]";
}

// A large body goes to a pool thread, a small one is parsed where it is;
// either way the answer and the refusal are the inline parse's.
TEST(BackendReplyBodyTest, ALargeBodyParsedOffTheThreadGivesWhatTheInlineParseGives) {
    const QByteArray large = largePage(2000);
    ASSERT_GT(large.size(), 64 * 1024);
    QByteArray deep(200000, '[');
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"empty", ""},
        {"blank", "  \n "},
        {"small array", R"([{"a":1},{"b":"한글"}])"},
        {"large page", large},
        {"large page, cut short", large.left(large.size() - 10)},
        {"large page, trailing text", large + " trailing"},
        {"large blank", QByteArray(100000, ' ')},
        {"nested past the parser's limit", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpReply reply;
        reply.status = 200;
        reply.body = c.body;
        const ParsedOrRefused expected = inlineParse(reply);
        EXPECT_EQ(offThreadParse(reply), expected);
    }
    HttpReply page;
    page.status = 200;
    page.body = large;
    const Json rows = test::awaitTask(parsedReplyBodyOffThread(page));
    ASSERT_EQ(rows.size(), 2000u);
    EXPECT_EQ(rows[1999]["store"], "스타벅스 駅前 Café 1999");
}

}  // namespace
}  // namespace quillet
