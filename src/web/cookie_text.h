// Cookie texts: items "name=value" separated by ";" (with or without spaces),
// GBK like every text of the program. The ";" between items and the "=" after
// a name are found byte by byte, whatever bytes a value holds.
//
// The merged form that MergeCookies produces has no space anywhere, items
// joined by "; ", nothing after the last item and no two identical items.
#pragma once

#include <string>
#include <string_view>

namespace vk {

class CookieStorePort;

// The text before the item's first "=", trimmed; the whole item, trimmed,
// when it has no "=".
std::string CookieItemName(std::string_view item);

// Folds newText into oldText: every space is removed, the items of newText
// come first, then the items of oldText whose names newText lacks (among old
// items of one name the first wins); items ending in "=deleted" are dropped.
// The result is stored into both arguments and returned.
std::string MergeCookies(std::string& oldText, std::string& newText);

// False when the item holds a CR, LF or NUL byte. Sent in a Cookie line, such
// an item would end the line early and put the rest out as header lines of
// its own (or cut the line short), so it is never sent nor taken from an answer.
bool IsSendableCookieItem(std::string_view item);

// The cookie text without the pieces between ";" that are not sendable; the
// pieces kept stay exactly as they were, separators included.
std::string SendableCookies(std::string_view cookieText);

// Splits at separator (byte by byte, see SplitBytes), keeps each exact item
// the first time it appears, and joins the kept items with separator.
std::string RemoveDuplicateItems(std::string_view text, std::string_view separator);

// "name=value" of the first item whose name matches name (ASCII case
// ignored), or the value alone when valueOnly or when the value is empty;
// empty when no item matches.
std::string CookieValue(std::string_view cookieText, std::string_view name, bool valueOnly = false);

// The cookies the embedded browser would send to url (HttpOnly ones
// included), optionally under a sub-path, as a merged cookie text; with a
// name, just that cookie (see CookieValue).
std::string ReadBrowserCookies(CookieStorePort& store, std::string_view url, std::string_view path = {},
                               std::string_view name = {});

}  // namespace vk
