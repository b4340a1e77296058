#include "platform/qt/browser/browser_snapshot_bridge.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>

#include "platform/qt/browser/browser_snapshot_script.h"

namespace vk {

namespace {

// Shared with the page's callback, which may come after the wait has ended
// (a slow renderer) or never (a hung one).
struct PendingSnapshot {
  bool finished = false;
  std::optional<std::string> json;
  QEventLoop* loop = nullptr;
};

}  // namespace

std::optional<std::string> RequestPageSnapshot(QWebEnginePage* page, int timeoutMs) {
  // Without a renderer nothing can answer: give up at once.
  if (!page || page->renderProcessPid() <= 0) return std::nullopt;

  auto pending = std::make_shared<PendingSnapshot>();
  page->runJavaScript(QString::fromUtf8(kSnapshotScript), QWebEngineScript::ApplicationWorld,
                      [pending](const QVariant& result) {
                        if (pending->finished) return;
                        pending->finished = true;
                        if (result.typeId() == QMetaType::QString) pending->json = result.toString().toStdString();
                        if (pending->loop) pending->loop->quit();
                      });
  if (!pending->finished) {
    QEventLoop loop;
    pending->loop = &loop;
    QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    pending->loop = nullptr;
  }
  pending->finished = true;
  return pending->json;
}

}  // namespace vk
