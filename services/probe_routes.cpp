#include "probe_routes.h"

#include <algorithm>
#include <charconv>

namespace vk::services {

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kMaxBytes = std::size_t{512} << 20;

std::size_t SizeParam(const httplib::Request& req, const char* name, std::size_t fallback, std::size_t max) {
  if (!req.has_param(name)) return fallback;
  const std::string text = req.get_param_value(name);
  std::size_t n = fallback;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return std::min(n, max);
}

void Echo(const httplib::Request&, httplib::Response& res) {
  res.set_content(StandIn::RawRequest(), "application/octet-stream");
}

void AddRoutes(StandIn& standIn, const ServiceOptions& options) {
  if (!options.Has("probe")) return;

  // The request exactly as it arrived: request line, headers, blank line, body.
  standIn.AnyMethod("/probe/echo", Echo);
  // Requests in proxy form ("GET http://host/path HTTP/1.1"): this server
  // acting as the proxy shows what it was sent.
  standIn.AnyMethod(R"(http://.*)", Echo);

  // One "Set-Cookie" line per parameter c, in order.
  standIn.AnyMethod("/probe/set-cookie", [](const httplib::Request& req, httplib::Response& res) {
    for (std::size_t i = 0; i < req.get_param_value_count("c"); ++i)
      res.set_header("Set-Cookie", req.get_param_value("c", i));
    res.set_content("cookies set", "text/plain");
  });

  // A redirect to parameter to, with status (default 302), setting the
  // cookies of the parameters c on the way.
  standIn.AnyMethod("/probe/redirect", [](const httplib::Request& req, httplib::Response& res) {
    for (std::size_t i = 0; i < req.get_param_value_count("c"); ++i)
      res.set_header("Set-Cookie", req.get_param_value("c", i));
    const int status = static_cast<int>(SizeParam(req, "status", 302, 399));
    res.set_redirect(req.get_param_value("to"), status);
    res.set_content("moved", "text/plain");
  });

  // n bytes of "x", with a length or (chunked=1) in chunks.
  standIn.Get("/probe/bytes", [](const httplib::Request& req, httplib::Response& res) {
    const std::size_t n = SizeParam(req, "n", 0, kMaxBytes);
    if (req.get_param_value("chunked") == "1") {
      res.set_chunked_content_provider("application/octet-stream", [n](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= n) {
          sink.done();
          return true;
        }
        const std::string block(std::min(kBlock, n - offset), 'x');
        return sink.write(block.data(), block.size());
      });
    } else {
      res.set_content_provider(n, "application/octet-stream",
                               [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                 const std::string block(std::min(kBlock, length), 'x');
                                 return sink.write(block.data(), block.size());
                               });
    }
  });

  // Never answers.
  standIn.Get("/probe/hang", [&standIn](const httplib::Request&, httplib::Response& res) {
    standIn.Hang();
    res.status = 504;
  });

  // n header lines of size bytes each.
  standIn.Get("/probe/header-flood", [](const httplib::Request& req, httplib::Response& res) {
    const std::size_t n = SizeParam(req, "n", 0, 100000);
    const std::string value(SizeParam(req, "size", 100, 60000), 'h');
    for (std::size_t i = 0; i < n; ++i) res.set_header("X-Flood-" + std::to_string(i), value);
    res.set_content("flood", "text/plain");
  });
}

}  // namespace

ServiceModule ProbeModule() {
  return {
      "HTTP probe",
      {{"probe", "", "add the /probe/ routes used by the HTTP engine's tests"}},
      AddRoutes,
  };
}

}  // namespace vk::services
