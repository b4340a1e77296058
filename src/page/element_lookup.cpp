// The page object's element lookup: queries, the per-tag caches, the
// named-item walk and the element lists of the documents.

#include "text/text_routines.h"
#include "page/browser_page.h"

namespace vk {

namespace {

// "[n]" after a query names the match wanted when the caller asked for the
// first one. Only the canonical "[n]" text is removed from the query.
void TakeBracketIndex(std::string& query, int& index) {
  // An index given by the caller takes precedence over one written in the query.
  if (index != 0) return;
  int open = FindText(query, "[");
  if (open < 1 || FindText(query, "]") < 1) return;
  // FindText counts from 1, so open is also the 0-based offset just past the bracket. For "row[2]"
  // open is 4, the text read is "2]", index becomes 2 and the query becomes "row".
  index = TextToInt(std::string_view(query).substr(open));
  query = ReplaceText(query, "[" + IntToText(index) + "]", "");
}

}  // namespace

bool BrowserPage::FindElement(std::string query, DispatchRef& element, std::string tag, int index) {
  if (tag.empty()) tag = "*";
  EnsureDocument();
  TakeBracketIndex(query, index);

  int equals = FindText(query, "=");
  if (equals > 0) {
    // With "id=user" equals is 3: the first two characters are the attribute and the text from
    // offset 3 is the value.
    std::string attr = LowerAsciiGbk(query.substr(0, equals - 1));
    std::string value = query.substr(equals);
    if (attr == "id" || attr == "name") {
      element = FindNamedItem(value, tag, index);
      if (!element.IsEmpty()) return true;
    }
    // Lowered only now, because the named lookup above needs the value as it was written.
    value = LowerAsciiGbk(value);
    std::vector<DispatchRef> list;
    CollectElements(tag, list);
    if (attr == "class") attr = "classname";
    // The leading "?" is the one mark for containment, so these attributes are given it and share
    // the path of a query that was written with it.
    if (attr == "classname" || attr == "src" || attr == "href") attr.insert(0, "?");
    bool contains = attr.starts_with('?');
    if (contains) attr = ReplaceText(attr, "?", "");
    int matches = 0;
    for (const DispatchRef& candidate : list) {
      std::string text = ReadTextProperty(candidate, attr);
      bool passes = contains ? FindText(text, value, 1, true) > 0 : LowerAsciiGbk(text) == value;
      if (!passes) continue;
      // matches counts the hits already passed over, so index 0 takes the first hit and index 2
      // the third.
      if (matches >= index) {
        element = candidate;
        return true;
      }
      ++matches;
    }
    return false;
  }

  // A query that reads as 0 is a tag name, and the caller's index picks among its elements:
  // "input" with index 2 gives the third input. A query of "7" keeps the caller's tag and takes
  // the element at position 7.
  int position = TextToInt(query);
  if (position == 0) {
    tag = query;
    position = index;
  }
  std::vector<DispatchRef> list;
  CollectElements(tag, list);
  if (position < 0 || static_cast<int>(list.size()) <= position) return false;
  element = list[position];
  return true;
}

std::string BrowserPage::ReadValue(const std::string& query, const std::string& tag, int index) {
  DispatchRef element;
  if (!FindElement(query, element, tag, index)) return {};
  return ReadTextProperty(element, "value");
}

DispatchRef BrowserPage::FindNamedItem(const std::string& name, const std::string& tag, int index) {
  if (namedCacheTag != tag) {
    // Set before CollectDocuments on purpose: if that binds again, ResetCaches empties the tag and
    // the next lookup builds the collections anew. The name is not part of the key, as one set of
    // collections serves all names.
    namedCacheTag = tag;
    DocumentList documents;
    CollectDocuments(documents);
    namedCollections.clear();
    for (const DispatchRef& doc : documents) namedCollections.push_back(doc.GetObject("all").GetObject("tags", {tag}));
  }
  // For drop-down lists every collection is asked and the last answer counts:
  // "item" on a list would pick one of its options instead of the list.
  DispatchRef found;
  for (const DispatchRef& collection : namedCollections) {
    found = collection.CallObject("namedItem", {name});
    if (tag == "select" || found.IsEmpty()) continue;
    // Several elements may share a name, and namedItem then answers with a list from which index
    // picks one. A single element has no such item, so it is kept as found.
    DispatchRef picked = found.CallObject("item", {index});
    if (!picked.IsEmpty()) found = picked;
    break;
  }
  return found;
}

int BrowserPage::CollectElements(std::string tag, std::vector<DispatchRef>& elements) {
  // Must run before the tag is compared, since binding again empties the cache that would
  // otherwise be returned.
  EnsureDocument();
  elements.clear();
  if (tag.empty()) tag = "*";
  // Only the list of the last tag is kept, so alternating between two tags walks the documents
  // each time.
  if (elementCacheTag == tag) {
    elements = elementCache;
    return static_cast<int>(elements.size());
  }
  elementCacheTag = tag;
  elementCache.clear();
  DocumentList documents;
  CollectDocuments(documents);
  for (const DispatchRef& doc : documents) {
    // A separate list is needed because CollectDocumentElements clears the one it is given unless
    // nested is true.
    std::vector<DispatchRef> own;
    CollectDocumentElements(doc, tag, own);
    elements.insert(elements.end(), own.begin(), own.end());
  }
  elementCache = elements;
  return static_cast<int>(elements.size());
}

int BrowserPage::CollectDocumentElements(const DispatchRef& doc, const std::string& tag,
                                         std::vector<DispatchRef>& elements, bool nested) {
  if (!nested) elements.clear();
  DispatchRef all = doc.GetObject("all");
  DispatchRef collection = tag.empty() || tag == "*" ? all : all.GetObject("tags", {tag});
  int length = static_cast<int>(collection.GetNumber("length"));
  for (int i = 0; i < length; ++i) elements.push_back(collection.GetObject("item", {i}));
  DispatchRef frames = doc.GetObject("frames");
  int frameCount = static_cast<int>(frames.GetNumber("length"));
  // nested is true here, so the frame's elements are appended to those gathered so far.
  for (int i = 0; i < frameCount; ++i)
    CollectDocumentElements(frames.CallObject("item", {i}).GetObject("document"), tag, elements, true);
  return static_cast<int>(elements.size());
}

}  // namespace vk
