/*
 * Turns answer numbers into documents and objects into their browser service, with a status code
 * telling the outcome.
 */
#include "platform/qt/browser/browser_documents.h"

#include "page/page_snapshot.h"

namespace vk {

namespace {

// Each thread has its own count, starting at zero.
int& ThreadInitialisations() {
  thread_local int count = 0;
  return count;
}

}  // namespace

bool QtDocuments::InitialiseObjects() {
  ++ThreadInitialisations();
  return true;
}

void QtDocuments::UninitialiseObjects() {
  // An unmatched call is ignored, so the count stays at zero or above.
  if (ThreadInitialisations() > 0) --ThreadInitialisations();
}

long QtDocuments::DocumentFromAnswer(std::intptr_t answer, const InterfaceId& iid, std::uintptr_t,
                                     DispatchRef& document) {
  if (iid != InterfaceIdOf(kHtmlDocument2Iid)) return kStatusNoInterface;
  std::string json;
  // Take removes the snapshot, so the interface is checked first; after a failed parse, the same
  // number fails again.
  if (!answers_->Take(answer, json)) return kStatusFailed;
  document = ParseDocumentSnapshot(json);
  return document.IsEmpty() ? kStatusFailed : kStatusOk;
}

long QtDocuments::QueryService(const DispatchRef& object, const InterfaceId& providerIid,
                               const InterfaceId& serviceId, const InterfaceId& iid, DispatchRef& service) {
  if (!IsBrowserServiceRequest(providerIid, serviceId, iid)) return kStatusNoInterface;
  service = SnapshotBrowserOf(object);
  return service.IsEmpty() ? kStatusNoInterface : kStatusOk;
}

}  // namespace vk
