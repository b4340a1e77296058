/*
 * Posts one form and turns the outcome into a QueryReply, which holds either a failure reason with
 * status 0 or the answer's own status and wait. The pool is made once in the constructor and lent
 * to each post that does not ask for a new connection.
 */
#include "check/query_service_client.h"

#include <chrono>

#include "text/encoding.h"
#include "web/answer_headers.h"
#include "web/http_request.h"

namespace vk {

QueryServiceClient::QueryServiceClient(bool reuseConnections)
    : pool_(reuseConnections ? std::make_unique<HttpConnectionPool>() : nullptr) {}

QueryReply QueryServiceClient::Post(const std::string& url, const std::string& form, const HttpClientSettings& http,
                                    bool newConnection) const {
  // No cookie text, no extra header lines: the engine's defaults make the
  // header block (Accept, Referer, Accept-Language, the form Content-Type).
  HttpFailure failure = HttpFailure::None;
  std::string headers;
  std::string body = SendHttpRequest(url, {.method = kHttpPost,
                                           .body = form,
                                           .responseHeaders = &headers,
                                           .client = &http,
                                           .connections = newConnection ? nullptr : pool_.get(),
                                           .carriesSecret = true,
                                           .failure = &failure});
  QueryReply reply(std::move(body));
  reply.failure = failure;
  if (failure != HttpFailure::None) {
    // A QueryReply starts with status 200, so without this a failed post would pass for a good
    // answer.
    reply.status = 0;
    reply.dropped = failure == HttpFailure::Closed || failure == HttpFailure::NoData;
    if (failure == HttpFailure::RedirectElsewhere)
      reply.failureNote = Gbk("查询服务要求转到别的协议、主机或端口，请求带有访问令牌，没有跟随");
    return reply;
  }
  reply.status = AnswerStatus(headers);
  using namespace std::chrono;
  // The current Unix time goes in because Retry-After may name a date instead of a number of
  // seconds.
  reply.retryAfterSeconds =
      RetryAfterSeconds(headers, duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
  return reply;
}

}  // namespace vk
