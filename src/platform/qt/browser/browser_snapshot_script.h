#pragma once
// The script that takes a document snapshot inside the page (the format is
// described in page/page_snapshot.h). It runs in a world of its own, so the
// page's scripts cannot replace what it relies on (JSON, Map, Array), and it
// returns one JSON text. Frames of another origin throw when their document
// is touched; they are recorded with a null document.

namespace vk {

inline constexpr const char* kSnapshotScript = R"JS(
(function () {
  var maxDepth = 16;
  function textOrNothing(value) { return typeof value === 'string' ? value : undefined; }
  function className(el) {
    return typeof el.className === 'string' ? el.className : (el.getAttribute('class') || '');
  }
  function snapshot(doc, depth) {
    var list = doc.getElementsByTagName('*');
    var position = new Map();
    for (var i = 0; i < list.length; i++) position.set(list[i], i);
    var elements = [];
    for (var i = 0; i < list.length; i++) {
      var el = list[i];
      var record = { tag: el.tagName, id: el.id || '', className: className(el), title: textOrNothing(el.title) || '' };
      var name = typeof el.name === 'string' ? el.name
               : (el.hasAttribute('name') ? el.getAttribute('name') : undefined);
      if (name !== undefined) record.name = name;
      if (typeof el.value === 'string') record.value = el.value;
      if (el.tagName === 'OPTION') record.text = el.text;
      if (typeof el.src === 'string') record.src = el.src;
      if (typeof el.href === 'string') record.href = el.href;
      if (el.tagName === 'SELECT') {
        record.selectedIndex = el.selectedIndex;
        record.options = [];
        for (var o = 0; o < el.options.length; o++) {
          if (position.has(el.options[o])) record.options.push(position.get(el.options[o]));
        }
      }
      elements.push(record);
    }
    var frames = [];
    var win = doc.defaultView;
    if (win && depth < maxDepth) {
      var frameElements = doc.querySelectorAll('iframe, frame');
      for (var f = 0; f < win.frames.length; f++) {
        var frameWindow = win.frames[f];
        var element = -1;
        for (var e = 0; e < frameElements.length; e++) {
          if (frameElements[e].contentWindow === frameWindow) { element = position.get(frameElements[e]); break; }
        }
        var frameDocument = null;
        try { frameDocument = frameWindow.document; } catch (error) { frameDocument = null; }
        frames.push({ element: element, document: frameDocument ? snapshot(frameDocument, depth + 1) : null });
      }
    }
    return { url: doc.URL, title: doc.title, elements: elements, frames: frames };
  }
  return JSON.stringify(snapshot(document, 0));
})()
)JS";

}  // namespace vk
