#pragma once

#include "platform/backend/backend_client.h"

#include <memory>

namespace quillet::test {

// The user's phone, as a second signed-in client of the same account. The
// features that the phone takes part in (rows written with `source_device`
// "mobile", approving pairing codes and desktop sessions, inviting members)
// add their steps here as they arrive.
class PhoneSimulator {
public:
    explicit PhoneSimulator(std::unique_ptr<BackendClient> client) : _client(std::move(client)) {}
    BackendClient& client() { return *_client; }

private:
    std::unique_ptr<BackendClient> _client;
};

}  // namespace quillet::test
