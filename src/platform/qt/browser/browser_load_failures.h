#pragma once
// A page the embedded browser could not open reaches the operation log: one
// line with the address and the reason in words a user understands.

#include <QString>
#include <QWebEngineLoadingInfo>
#include <functional>
#include <string>

class QWebEnginePage;

namespace vk {

// Why a load failed, in Chinese, from the engine's error domain and code (the
// network stack's negative codes, or an HTTP status).
QString LoadFailureReason(QWebEngineLoadingInfo::ErrorDomain domain, int code, const QString& engineText);

// The log line for a failed load of url.
QString LoadFailureLine(const QString& url, const QString& reason);

// From now on every failed load of page is handed to log as one line (GBK).
void LogLoadFailures(QWebEnginePage* page, std::function<void(const std::string&)> log);

}  // namespace vk
