#include "web/cookie_text.h"

#include <algorithm>
#include <vector>

#include "text/text_routines.h"
#include "ports/cookie_store_port.h"
#include "web/url_utils.h"

namespace vk {

namespace {

std::string WithoutSpaces(std::string_view text) {
  std::string result(text);
  std::erase(result, ' ');
  return result;
}

}  // namespace

// Cookie texts are split at ";" and an item's name ends at "=", byte by byte
// (SplitBytes): a value in UTF-8 or cut short may end in a byte that a GBK
// walk would pair with the separator after it, running two cookies together.

std::string CookieItemName(std::string_view item) { return TrimText(item.substr(0, item.find('='))); }

std::string MergeCookies(std::string& oldText, std::string& newText) {
  std::vector<std::string> list;
  std::vector<std::string> names;
  auto append = [&](const std::string& item) {
    list.push_back(item);
    names.push_back(CookieItemName(item));
  };
  // An empty piece (from ";;") is no cookie; keeping it would put "; ;" into
  // a text that must hold no space.
  for (const std::string& item : SplitBytes(WithoutSpaces(newText), ";")) {
    if (!item.empty()) append(item);
  }
  for (const std::string& item : SplitBytes(WithoutSpaces(oldText), ";")) {
    if (item.empty()) continue;
    if (std::find(names.begin(), names.end(), CookieItemName(item)) == names.end()) append(item);
  }
  std::erase_if(list, [](const std::string& item) { return item.ends_with("=deleted"); });
  std::string merged = RemoveDuplicateItems(JoinText(list, "; "), "; ");
  oldText = merged;
  newText = merged;
  return merged;
}

bool IsSendableCookieItem(std::string_view item) {
  return item.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string SendableCookies(std::string_view cookieText) {
  if (IsSendableCookieItem(cookieText)) return std::string(cookieText);
  // Byte by byte: split as GBK text, a ";" after a byte >= 0x81 would be
  // taken into a character and two items judged as one.
  std::string kept;
  std::size_t start = 0;
  while (start <= cookieText.size()) {
    const std::size_t end = std::min(cookieText.find(';', start), cookieText.size());
    const std::string_view piece = cookieText.substr(start, end - start);
    if (IsSendableCookieItem(piece)) {
      if (!kept.empty()) kept.push_back(';');
      kept.append(piece);
    }
    start = end + 1;
  }
  return kept;
}

std::string RemoveDuplicateItems(std::string_view text, std::string_view separator) {
  std::vector<std::string> kept;
  for (std::string& item : SplitBytes(text, separator)) {
    if (std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(std::move(item));
  }
  return JoinText(kept, separator);
}

std::string CookieValue(std::string_view cookieText, std::string_view name, bool valueOnly) {
  std::string text = TrimText(cookieText);
  if (!text.ends_with(';')) text.push_back(';');
  const std::string wanted = LowerAsciiGbk(name);
  for (const std::string& piece : SplitBytes(text, ";")) {
    const std::string item = TrimText(piece);
    const std::size_t equals = item.find('=');
    const std::string_view itemName = equals == std::string::npos ? std::string_view() : std::string_view(item).substr(0, equals);
    if (LowerAsciiGbk(itemName) != wanted) continue;
    const std::string value = FindText(item, ":") > 0 ? TextBetween(item, "=", ":") : TextAfterLast(item, "=");
    if (valueOnly || value.empty()) return value;
    return std::string(name) + "=" + value;
  }
  return {};
}

std::string ReadBrowserCookies(CookieStorePort& store, std::string_view url, std::string_view path,
                               std::string_view name) {
  std::string target(url);
  if (FindText(target, "://") < 0) target.insert(0, "http://");
  if (target.ends_with('/')) target.pop_back();
  if (!path.empty()) {
    std::string sub(path);
    if (!sub.starts_with('/')) sub.insert(0, "/");
    if (!sub.ends_with('/')) sub.push_back('/');
    target += sub;
  }
  std::string plain = store.CookieHeaderFor(target, false);
  std::string all = store.CookieHeaderFor(target, true);
  std::string result = MergeCookies(plain, all);
  if (!name.empty()) result = CookieValue(result, name);
  return result;
}

}  // namespace vk
