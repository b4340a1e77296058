#pragma once
// Writing to a pipe or socket whose other end is gone raises SIGPIPE, and its
// default action ends the process. Both front ends ignore it from the first
// line of main(), so such a write fails with EPIPE where it happens and is
// handled there (the command line ends with its failure code).

namespace vk {

// Sets SIGPIPE to be ignored for the whole process; false when the system
// refuses.
bool IgnoreBrokenPipeSignal();

}  // namespace vk
