#pragma once
// What an answer's header block (SendHttpRequest's responseHeaders: the
// status line and header lines, each ended by "\r\n") says besides its body:
// the status, and how long a server that is asked too often wants the
// client to wait.

#include <cstdint>
#include <string_view>

namespace vk {

// The status of the block's status line ("HTTP/1.1 503 Service Unavailable"
// gives 503); 0 when there is none.
int AnswerStatus(std::string_view headerBlock);

// The wait a "Retry-After" line asks for, in seconds from nowUnix (seconds
// since 1970, UTC): its value is a number of seconds or an HTTP date (a date
// already past gives 0). -1 when there is no such line or its value is
// neither.
std::int64_t RetryAfterSeconds(std::string_view headerBlock, std::int64_t nowUnix);

}  // namespace vk
