#pragma once
// What the window and the command line say about the store as it is being
// written (UTF-8): the sentences added to the store's own account of a fault
// (WorkStorePort::LastFaultText).

#include <string>

namespace vk {

// After a failed round of the writer: the lists stay in memory and are tried again.
std::string RetryText();
// The first round written after failures.
std::string WrittenAgainText();
// A store that fails at start: what the window does this run.
std::string NotKeptThisRunText();
// The store could be read but not written: the lists come back, changes are not kept.
std::string ReadOnlyThisRunText();

}  // namespace vk
