#pragma once
// A document snapshot: the state of a page and of every frame its scripts can
// reach, taken at one moment and answering the page layer's late-bound reads
// afterwards. It is plain data once parsed, so reading it from any thread is
// safe and a page that stops responding cannot block a read.
//
// The snapshot is UTF-8 JSON (texts become GBK when parsed):
//   document: {"url", "title", "elements": [element...], "frames": [frame...]}
//   element:  {"tag", "id", "className", "title"            (every element)
//              "name", "value", "text", "src", "href"       (texts, when the element has them)
//              "selectedIndex"                              (number, drop-down lists)
//              "options": [index of an OPTION in elements]  (drop-down lists)}
//   frame:    {"element": index of its FRAME/IFRAME element, or -1,
//              "document": document, or null when the page cannot reach it}
// Elements are listed in document order; frames in the order of the
// document's window.frames.
//
// The objects answer as the browser's own would:
//   document  all, frames, title, url
//   all / tags(...) collection  length, item(i), tags(tag), namedItem(name)
//       (namedItem: the element whose id or name is name; a collection when
//       several are; nothing when none)
//   frames collection  length, item(i) -> frame window
//   element   tagName, id, className, title and the texts it has;
//             drop-down lists also selectedIndex, options, length, item(i);
//             frame elements contentWindow, contentDocument (empty when unreachable)
//   window    document, frames, length; a window whose document cannot be
//             reached refuses every read
//   browser   document, locationURL

#include <string_view>

#include "ports/dispatch_ref.h"

namespace vk {

// The top document of a snapshot; an empty reference when the text is not a
// snapshot.
DispatchRef ParseDocumentSnapshot(std::string_view json);

// What the browser service of a snapshot window or document answers: the
// browser showing its document. Empty for any other object and for a window
// whose document could not be reached.
DispatchRef SnapshotBrowserOf(const DispatchRef& object);

}  // namespace vk
