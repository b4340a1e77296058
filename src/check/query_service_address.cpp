/*
 * Returns a warning text for a plain http address whose host is not loopback, and an empty string
 * otherwise; the scheme test ignores ASCII case.
 */
#include "check/query_service_address.h"

#include "text/encoding.h"
#include "text/text_routines.h"
#include "web/url_utils.h"

namespace vk {

std::string PlainHttpWarning(const std::string& queryServiceUrl) {
  if (!LowerAsciiGbk(queryServiceUrl).starts_with("http://")) return {};
  const std::string host = UrlHost(queryServiceUrl, true);
  if (IsLoopbackHost(host)) return {};
  return Gbk("警告：查询服务地址用的是 http 而不是 https，主机 ") + Utf8ToGbk(host) +
         Gbk(" 不是本机：访问令牌和所查号牌将以明文经过网络，请改用 https");
}

}  // namespace vk
