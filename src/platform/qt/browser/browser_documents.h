#pragma once
// The document objects of the embedded browser: snapshots handed over by the
// document request become documents, and the browser service of a snapshot's
// window or document is the browser that shows it.
//
// The object system needs no per-thread set-up here; its initialisation is
// only counted, so the page layer's calls stay balanced.

#include <memory>

#include "ports/document_port.h"
#include "platform/qt/browser/browser_snapshot_answers.h"

namespace vk {

class QtDocuments : public DocumentPort {
 public:
  explicit QtDocuments(std::shared_ptr<SnapshotAnswers> answers) : answers_(std::move(answers)) {}

  bool InitialiseObjects() override;
  void UninitialiseObjects() override;
  long DocumentFromAnswer(std::intptr_t answer, const InterfaceId& iid, std::uintptr_t wParam,
                          DispatchRef& document) override;
  long QueryService(const DispatchRef& object, const InterfaceId& providerIid, const InterfaceId& serviceId,
                    const InterfaceId& iid, DispatchRef& service) override;

 private:
  std::shared_ptr<SnapshotAnswers> answers_;
};

}  // namespace vk
