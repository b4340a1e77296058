#include "web/http_connection_pool.h"

#include <curl/curl.h>

#include <mutex>

namespace vk {

// libcurl calls back for a lock around each use of the shared data; one
// mutex per kind of data, so a DNS lookup never waits for the pool.
struct HttpConnectionPool::Impl {
  CURLSH* share = nullptr;
  std::mutex locks[CURL_LOCK_DATA_LAST];

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Impl*>(user)->locks[data].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->locks[data].unlock(); }
};

HttpConnectionPool::HttpConnectionPool() : impl_(std::make_unique<Impl>()) {
  // Once per process, before the first share handle (libcurl's global set-up
  // is itself thread-safe in the versions this program needs).
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)initialised;
  CURLSH* share = curl_share_init();
  if (!share) return;
  const bool ok = curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::Lock) == CURLSHE_OK &&
                  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::Unlock) == CURLSHE_OK &&
                  curl_share_setopt(share, CURLSHOPT_USERDATA, impl_.get()) == CURLSHE_OK &&
                  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK &&
                  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
                  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
  if (!ok) {
    curl_share_cleanup(share);
    return;
  }
  impl_->share = share;
}

HttpConnectionPool::~HttpConnectionPool() {
  if (impl_->share) curl_share_cleanup(impl_->share);
}

void* HttpConnectionPool::ShareHandle() const { return impl_->share; }

}  // namespace vk
