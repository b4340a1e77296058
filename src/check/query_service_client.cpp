#include "check/query_service_client.h"

#include "text/encoding.h"
#include "web/http_request.h"

namespace vk {

QueryServiceClient::QueryServiceClient(bool reuseConnections)
    : pool_(reuseConnections ? std::make_unique<HttpConnectionPool>() : nullptr) {}

QueryReply QueryServiceClient::Post(const std::string& url, const std::string& form,
                                    const HttpClientSettings& http) const {
  // No cookie text, no extra header lines: the engine's defaults make the
  // header block (Accept, Referer, Accept-Language, the form Content-Type).
  HttpFailure failure = HttpFailure::None;
  std::string body = SendHttpRequest(
      url, {.method = kHttpPost, .body = form, .client = &http, .connections = pool_.get(), .carriesSecret = true,
            .failure = &failure});
  QueryReply reply(std::move(body));
  reply.failure = failure;
  if (failure == HttpFailure::RedirectElsewhere)
    reply.failureNote = Gbk("查询服务要求转到别的协议、主机或端口，请求带有访问令牌，没有跟随");
  return reply;
}

}  // namespace vk
