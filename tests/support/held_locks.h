#pragma once

namespace quillet::test {

// For a test that holds a lock on purpose: new connections, and the expense
// database's if open, fail at once instead of waiting 3 s for it as the
// application's do (the tests' default, since the checkpointer and the worker
// take the file's write lock now and then on connections of their own).
void failHeldLocksAtOnce();

}  // namespace quillet::test
