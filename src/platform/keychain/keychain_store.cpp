#include "platform/keychain/keychain_store.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <qt6keychain/keychain.h>

namespace vk {

namespace {

// A store that never answers must not hold the caller for ever.
constexpr auto kStoreAnswerBound = std::chrono::seconds(5);
// How long the end of the program waits for the store's thread to stop.
constexpr unsigned long kThreadStopBoundMs = 2000;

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

// The one thread on which every QtKeychain job of the program lives, with an
// event loop of its own for as long as the program runs. QtKeychain starts
// its jobs one after another through an object that belongs to the thread of
// the first job, so jobs made on several threads would wait for each other
// in vain; and a job whose answer comes after its caller stopped waiting
// still needs a loop to take that answer and then delete the job.
class KeychainThread {
 public:
  KeychainThread() : thread_(new QThread), context_(new QObject) {
    thread_->setObjectName(QStringLiteral("velkarin-keychain"));
    context_->moveToThread(thread_);
    thread_->start();
  }

  ~KeychainThread() {
    thread_->quit();
    // A thread that does not stop in time is left to the end of the process:
    // destroying a running QThread would abort it.
    if (!thread_->wait(kThreadStopBoundMs)) return;
    delete context_;
    delete thread_;
  }

  // Runs step on the thread, soon.
  void Post(std::function<void()> step) { QMetaObject::invokeMethod(context_, std::move(step), Qt::QueuedConnection); }

 private:
  QThread* thread_;
  QObject* context_;  // lives on thread_: what is posted to it runs there
};

KeychainThread& TheKeychainThread() {
  static KeychainThread thread;
  return thread;
}

// What a job reports, shared by its caller, who stops waiting after the
// bound, and the job's own end, which may come later.
struct JobOutcome {
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  bool succeeded = false;
  QByteArray data;  // what a read found
};

// Makes the job on the keychain thread, starts it and waits for its end, at
// most the bound. The job lives on the heap and deletes itself when it has
// finished, so an answer that comes after the bound still finds it alive.
// True when it finished without error; data then holds what a read found.
bool RunJob(std::function<QKeychain::Job*()> makeJob, QByteArray* data = nullptr) {
  EnsureCoreApplication();
  auto outcome = std::make_shared<JobOutcome>();
  TheKeychainThread().Post([makeJob = std::move(makeJob), outcome] {
    QKeychain::Job* job = makeJob();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* done) {
      std::lock_guard lock(outcome->mutex);
      outcome->finished = true;
      outcome->succeeded = done->error() == QKeychain::NoError;
      if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) outcome->data = read->binaryData();
      outcome->ended.notify_all();
    });
    job->start();
  });
  std::unique_lock lock(outcome->mutex);
  if (!outcome->ended.wait_for(lock, kStoreAnswerBound, [&] { return outcome->finished; })) return false;
  if (data) *data = outcome->data;
  return outcome->succeeded;
}

}  // namespace

KeychainStore::KeychainStore(std::string service) : service_(std::move(service)) {}

bool KeychainStore::ReadSecret(const std::string& key, std::string& secret) {
  const QString service = QString::fromStdString(service_);
  const QString name = QString::fromStdString(key);
  QByteArray bytes;
  const bool found = RunJob(
      [service, name] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(name);
        return job;
      },
      &bytes);
  if (!found) return false;
  secret.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

bool KeychainStore::WriteSecret(const std::string& key, const std::string& secret) {
  const QString service = QString::fromStdString(service_);
  const QString name = QString::fromStdString(key);
  const QByteArray bytes(secret.data(), static_cast<qsizetype>(secret.size()));
  return RunJob([service, name, bytes] {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(name);
    job->setBinaryData(bytes);
    return job;
  });
}

}  // namespace vk
