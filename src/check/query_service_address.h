#pragma once
// What the query service's address means for the access token that every
// request to it carries.

#include <string>

namespace vk {

// A warning (GBK) for an address that sends the token in the clear over a
// network: plain http to a host that is not this machine (see
// IsLoopbackHost). Empty for https, a loopback host, or an empty address.
std::string PlainHttpWarning(const std::string& queryServiceUrl);

}  // namespace vk
