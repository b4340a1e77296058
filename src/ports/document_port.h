#pragma once
// The browser's document objects as the page layer obtains them: from the
// answer of a document request, and through the browser service of a frame's
// window or document. Statuses are 0 for success, non-zero otherwise.

#include <cstdint>

#include "ports/dispatch_ref.h"
#include "ports/interface_id.h"

namespace vk {

inline constexpr long kStatusOk = 0;
inline constexpr long kStatusNoInterface = static_cast<long>(0x80004002u);  // the object does not offer it
inline constexpr long kStatusFailed = static_cast<long>(0x80004005u);

class DocumentPort {
 public:
  virtual ~DocumentPort() = default;

  // Per-thread, counted use of the object system. True when this call must be
  // balanced by UninitialiseObjects.
  virtual bool InitialiseObjects() = 0;
  virtual void UninitialiseObjects() = 0;

  // Turns the answer of a document request into a document offering the
  // interface iid. An answer can be turned into a document once.
  virtual long DocumentFromAnswer(std::intptr_t answer, const InterfaceId& iid, std::uintptr_t wParam,
                                  DispatchRef& document) = 0;

  // Asks object for its service provider (interface providerIid), and that
  // for the service serviceId with the interface iid: the browser that shows
  // a window or document.
  virtual long QueryService(const DispatchRef& object, const InterfaceId& providerIid, const InterfaceId& serviceId,
                            const InterfaceId& iid, DispatchRef& service) = 0;
};

}  // namespace vk
