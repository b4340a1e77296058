#include "platform/qt/browser/browser_load_failures.h"

#include <QWebEnginePage>

#include "platform/qt/qt_text.h"

namespace vk {

namespace {

// The network stack's codes for the failures a user meets most; the rest are
// told by number with the engine's own words.
struct KnownFailure {
  int code;
  const char* reason;
};
constexpr KnownFailure kKnownFailures[] = {
    {-105, "找不到服务器（域名无法解析）"},
    {-137, "找不到服务器（域名解析失败）"},
    {-102, "服务器拒绝连接"},
    {-100, "连接被服务器关闭"},
    {-101, "连接被重置"},
    {-7, "连接超时"},
    {-118, "连接超时"},
    {-106, "网络未连接"},
    {-109, "无法访问该地址"},
    {-21, "网络已切换"},
    {-200, "网站的安全证书与网址不符"},
    {-201, "网站的安全证书已过期或尚未生效"},
    {-202, "网站的安全证书不是受信任的机构颁发的"},
    {-207, "网站的安全证书无效"},
    {-324, "服务器没有返回任何数据"},
    {-312, "浏览器不允许访问这个端口"},
};

}  // namespace

QString LoadFailureReason(QWebEngineLoadingInfo::ErrorDomain domain, int code, const QString& engineText) {
  if (domain == QWebEngineLoadingInfo::HttpStatusCodeDomain)
    return QString::fromUtf8("服务器返回错误（HTTP %1）").arg(code);
  for (const KnownFailure& known : kKnownFailures)
    if (known.code == code) return QString::fromUtf8(known.reason);
  if (domain == QWebEngineLoadingInfo::CertificateErrorDomain)
    return QString::fromUtf8("网站的安全证书有问题（错误 %1）").arg(code);
  return QString::fromUtf8("网络错误 %1（%2）").arg(code).arg(engineText);
}

QString LoadFailureLine(const QString& url, const QString& reason) {
  return QString::fromUtf8("网页打开失败：%1 —— %2").arg(url, reason);
}

void LogLoadFailures(QWebEnginePage* page, std::function<void(const std::string&)> log) {
  QObject::connect(page, &QWebEnginePage::loadingChanged, page, [log = std::move(log)](const QWebEngineLoadingInfo& info) {
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
    // A load the user (or a new navigation) broke off is no failure worth a line.
    if (info.errorCode() == -3 && info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) return;
    log(ToGbk(LoadFailureLine(info.url().toDisplayString(),
                              LoadFailureReason(info.errorDomain(), info.errorCode(), info.errorString()))));
  });
}

}  // namespace vk
