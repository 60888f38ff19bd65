#pragma once

#include "shared_ledger_access_cases.h"

#include "base/json.h"

#include <QString>

// The access rules of the announcement posts as one table of cases, run
// against the development backend and against the hosted schema alike.
namespace quillet::announcement_access {

using shared_access::AccessOutcome;
using shared_access::refused;
using shared_access::rowsOf;

enum class Caller { signedOut, signedIn };
inline const char* nameOf(Caller caller) { return caller == Caller::signedOut ? "signed out" : "signed in"; }

enum class PostOp {
    read,        // every row of the table
    insert,      // a new post
    update,      // a new title on every post
    remove,      // DELETE of every post
    listBoard,   // the board's posts through the procedure
    detail,      // one post by slug
    countView,   // the view counter of one post
};

struct PostAccessCase {
    PostOp op;
    Caller who;
    AccessOutcome outcome;  // rows answered or touched; for the procedures the posts answered
};

// The table itself is no client's; the procedures are everyone's.
inline const PostAccessCase kPostAccessCases[] = {
    {PostOp::read, Caller::signedOut, rowsOf(0)},      {PostOp::read, Caller::signedIn, rowsOf(0)},
    {PostOp::insert, Caller::signedOut, refused()},    {PostOp::insert, Caller::signedIn, refused()},
    {PostOp::update, Caller::signedOut, rowsOf(0)},    {PostOp::update, Caller::signedIn, rowsOf(0)},
    {PostOp::remove, Caller::signedOut, rowsOf(0)},    {PostOp::remove, Caller::signedIn, rowsOf(0)},
    {PostOp::listBoard, Caller::signedOut, rowsOf(2)}, {PostOp::listBoard, Caller::signedIn, rowsOf(2)},
    {PostOp::detail, Caller::signedOut, rowsOf(1)},    {PostOp::detail, Caller::signedIn, rowsOf(1)},
    {PostOp::countView, Caller::signedOut, rowsOf(0)}, {PostOp::countView, Caller::signedIn, rowsOf(0)},
};

inline const char* const kAllKinds[] = {"kind:emergency_v1", "kind:event_v1", "kind:feature_v1", "kind:legal_v1",
                                       "kind:maintenance_v1", "kind:notice_v1", "kind:update_v1"};

// The capabilities the desktop sends, with or without the surfaces.
inline Json capabilitiesJson(bool withSurfaces = true) {
    Json list = Json::array();
    for (const char* kind : kAllKinds) list.push_back(kind);
    if (withSurfaces)
        for (const char* surface : {"dashboard_banner_v1", "notice_board_v1", "startup_popup_v1"}) list.push_back(surface);
    return list;
}

// The posts of both worlds, as the hosted table's columns; times relative
// to now in hours (positive: to come).
struct SeededPost {
    const char* id;
    const char* slug;
    const char* kind;
    Json texts;
    int publishedInHours;
    std::optional<int> archivedInHours;
    Json surfaces;
    Json popup;
    bool pinned;
    int priority;
};

inline std::vector<SeededPost> seededPosts() {
    const Json bothLanguages{{"ko", {{"title", "봄 공지"}, {"summary", "첫 줄\\n둘째 줄"}}}, {"en", {{"title", "Spring notice"}}}};
    const Json japaneseOnly{{"ja", {{"title", "イベント"}}}};
    return {
        {"post-1", "spring", "notice", bothLanguages, -2, std::nullopt, Json{{"board", true}}, nullptr, false, 0},
        {"post-2", "event", "event", japaneseOnly, -1, std::nullopt, Json{{"board", true}, {"banner", true}},
         Json{{"enabled", true}, {"frequency", "once"}}, true, 0},
        {"post-3", "later", "notice", bothLanguages, 5, std::nullopt, Json{{"board", true}}, nullptr, false, 0},
        {"post-4", "archived", "notice", bothLanguages, -5, -1, Json{{"board", true}}, nullptr, false, 0},
        {"post-5", "secret", "secret", bothLanguages, -3, std::nullopt, Json{{"board", true}}, nullptr, false, 9},
        {"post-6", "off-board", "feature", bothLanguages, -3, std::nullopt, Json{{"board", false}, {"banner", true}}, nullptr, false, 0},
    };
}

}  // namespace quillet::announcement_access
