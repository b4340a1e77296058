#include "platform/keychain/keychain_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace vk {

namespace {

// A store that never answers must not hold the caller for ever.
constexpr int kStoreAnswerBoundMs = 5000;

// QtKeychain talks over D-Bus, which needs an application object; the
// command-line program has none of its own.
void EnsureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "velkarin";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* application = new QCoreApplication(argc, argv);
  (void)application;
}

// Starts job and waits for it; true when it finished without error.
bool RunJob(QKeychain::Job& job) {
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(kStoreAnswerBoundMs, &loop, &QEventLoop::quit);
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  job.start();
  if (!finished) loop.exec();
  return finished && job.error() == QKeychain::NoError;
}

}  // namespace

KeychainStore::KeychainStore(std::string service) : service_(std::move(service)) {}

bool KeychainStore::ReadSecret(const std::string& key, std::string& secret) {
  EnsureCoreApplication();
  QKeychain::ReadPasswordJob job(QString::fromStdString(service_));
  job.setKey(QString::fromStdString(key));
  if (!RunJob(job)) return false;
  const QByteArray bytes = job.binaryData();
  secret.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

bool KeychainStore::WriteSecret(const std::string& key, const std::string& secret) {
  EnsureCoreApplication();
  QKeychain::WritePasswordJob job(QString::fromStdString(service_));
  job.setKey(QString::fromStdString(key));
  job.setBinaryData(QByteArray(secret.data(), static_cast<qsizetype>(secret.size())));
  return RunJob(job);
}

}  // namespace vk
