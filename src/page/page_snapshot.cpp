/*
 * Turns a JSON snapshot of a page into objects that answer late-bound calls as a live document
 * would. ParseDocumentSnapshot builds the nodes of a document first, then links options and frames
 * to them by position, and descends into each frame's own document. One Graph owns the nodes,
 * which refer to each other by plain pointers, and each reference handed out shares ownership of
 * that graph. Member names are compared with lower-case literals, so Invoke must be given lowered
 * names. Texts are converted from UTF-8 to GBK while parsing, and later calls only read the nodes.
 */
#include "page/page_snapshot.h"

#include <map>
#include <nlohmann/json.hpp>

#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

namespace {

using Json = nlohmann::json;

// Frames nest no deeper than this; a deeper snapshot is cut there (the
// script stops at the same depth).
constexpr int kMaxFrameDepth = 16;

struct Graph;

// One object of the snapshot. Every node is owned by its graph; a reference
// handed out keeps the whole graph alive, so nodes may point at each other.
class Node : public DispatchObject {
 public:
  explicit Node(Graph& graph) : graph_(graph) {}
  // The browser object of the document this node stands for. Nodes that do not override it, such
  // as elements, have none, and BrowserRef is then empty.
  virtual Node* Browser() { return nullptr; }
  DispatchRef BrowserRef() { return RefTo(Browser()); }

 protected:
  DispatchRef RefTo(Node* node) const;
  Graph& graph_;
};

// Must be held by a shared_ptr before a reference is made, because shared_from_this throws
// otherwise. Nodes refer back by plain reference, so there is no ownership cycle and the whole
// graph goes with the last outside reference.
struct Graph : std::enable_shared_from_this<Graph> {
  std::vector<std::unique_ptr<Node>> nodes;

  template <class T>
  T* Add() {
    // Each node has its own allocation, so pointers to it stay valid while the vector grows.
    nodes.push_back(std::make_unique<T>(*this));
    return static_cast<T*>(nodes.back().get());
  }
};

DispatchRef Node::RefTo(Node* node) const {
  if (!node) return {};
  // The aliasing constructor makes a pointer that addresses the node but counts the graph, so
  // holding one element keeps its document and browser alive too.
  return DispatchRef(std::shared_ptr<DispatchObject>(graph_.shared_from_this(), node));
}

int Answer(DispatchValue value, DispatchValue& result) {
  result = std::move(value);
  return kDispatchOk;
}

// Takes only a real number and cuts its fraction, so 2.7 gives 2. Text such as "2" is refused,
// which lets a collection treat it as a name.
bool IndexArgument(const std::vector<DispatchValue>& args, long long& index) {
  if (args.empty() || !args[0].IsNumber()) return false;
  index = static_cast<long long>(args[0].ToNumber());
  return true;
}

class ElementNode;
class WindowNode;

// A list of nodes made for one read; holds the graph for as long as it lives.
class Collection : public DispatchObject {
 public:
  // ofElements promises that each item is an ElementNode. NamedItem and "tags" cast on the
  // strength of it, so a list of frames must pass false.
  Collection(std::shared_ptr<Graph> graph, std::vector<Node*> items, bool ofElements)
      : graph_(std::move(graph)), items_(std::move(items)), ofElements_(ofElements) {}

  static DispatchRef Make(Graph& graph, std::vector<Node*> items, bool ofElements) {
    return DispatchRef(std::make_shared<Collection>(graph.shared_from_this(), std::move(items), ofElements));
  }

  int Invoke(DispatchKind, const std::string& name, const std::vector<DispatchValue>& args,
             DispatchValue& result) override;

 private:
  DispatchRef Ref(Node* node) const { return DispatchRef(std::shared_ptr<DispatchObject>(graph_, node)); }
  DispatchValue NamedItem(const std::string& name) const;

  std::shared_ptr<Graph> graph_;
  std::vector<Node*> items_;
  bool ofElements_;
};

class ElementNode : public Node {
 public:
  using Node::Node;
  int Invoke(DispatchKind, const std::string& name, const std::vector<DispatchValue>& args,
             DispatchValue& result) override;

  std::map<std::string, DispatchValue> properties;  // lowered names
  std::vector<Node*> options;                       // OPTION elements of a drop-down list
  bool isSelect = false;
  WindowNode* frameWindow = nullptr;                // for FRAME and IFRAME elements

  std::string Text(const std::string& name) const {
    auto it = properties.find(name);
    return it == properties.end() ? std::string() : it->second.ToText();
  }
};

// A node whose members all go without arguments.
class PlainNode : public Node {
 public:
  using Node::Node;
  int Invoke(DispatchKind, const std::string& name, const std::vector<DispatchValue>& args,
             DispatchValue& result) final {
    // The refusal comes first, so a window without a document refuses any member, known or not.
    // The test relies on kDispatchOk being 0.
    if (int refused = Refusal()) return refused;
    if (!args.empty()) return kDispatchBadArguments;
    return Property(name, result);
  }

 protected:
  virtual int Refusal() const { return kDispatchOk; }
  virtual int Property(const std::string& name, DispatchValue& result) = 0;
};

class DocumentNode : public PlainNode {
 public:
  using PlainNode::PlainNode;
  int Property(const std::string& name, DispatchValue& result) override {
    if (name == "all") return Answer(Collection::Make(graph_, elements, true), result);
    if (name == "frames") return Answer(Collection::Make(graph_, frames, false), result);
    if (name == "title") return Answer(title, result);
    if (name == "url") return Answer(url, result);
    return kDispatchUnknownMember;
  }
  Node* Browser() override { return browser; }

  std::string url, title;
  std::vector<Node*> elements;
  std::vector<Node*> frames;  // WindowNode
  Node* browser = nullptr;
};

class WindowNode : public PlainNode {
 public:
  using PlainNode::PlainNode;
  // This check is what lets Property below use document without testing it for null.
  int Refusal() const override { return document ? kDispatchOk : kDispatchAccessDenied; }
  int Property(const std::string& name, DispatchValue& result) override {
    if (name == "document") return Answer(RefTo(document), result);
    if (name == "frames") return Answer(Collection::Make(graph_, document->frames, false), result);
    if (name == "length") return Answer(static_cast<double>(document->frames.size()), result);
    return kDispatchUnknownMember;
  }
  // Browser is not called through Invoke, so Refusal does not protect it and it has to test
  // document itself.
  Node* Browser() override { return document ? document->browser : nullptr; }

  DocumentNode* document = nullptr;  // null: the page could not reach it
};

class BrowserNode : public PlainNode {
 public:
  using PlainNode::PlainNode;
  int Property(const std::string& name, DispatchValue& result) override {
    if (name == "document") return Answer(RefTo(document), result);
    if (name == "locationurl") return Answer(document->url, result);
    return kDispatchUnknownMember;
  }

  DocumentNode* document = nullptr;
};

int ElementNode::Invoke(DispatchKind, const std::string& name, const std::vector<DispatchValue>& args,
                        DispatchValue& result) {
  // Handled ahead of the other members because it is the one that takes an argument. A position
  // outside the options is answered with an empty reference and a success code, not with an error.
  if (isSelect && name == "item") {
    long long index = 0;
    if (!IndexArgument(args, index)) return kDispatchBadArguments;
    return Answer(index >= 0 && index < static_cast<long long>(options.size()) ? RefTo(options[index]) : DispatchRef(),
                  result);
  }
  // Settled before the arguments are looked at, so an unknown name is reported as unknown even
  // when arguments came with it.
  bool known = properties.count(name) || (isSelect && (name == "options" || name == "length")) ||
               (frameWindow && (name == "contentwindow" || name == "contentdocument"));
  if (!known) return kDispatchUnknownMember;
  if (!args.empty()) return kDispatchBadArguments;
  if (auto it = properties.find(name); it != properties.end()) return Answer(it->second, result);
  if (isSelect && name == "options") return Answer(Collection::Make(graph_, options, true), result);
  if (isSelect && name == "length") return Answer(static_cast<double>(options.size()), result);
  if (frameWindow && name == "contentwindow") return Answer(RefTo(frameWindow), result);
  // Only contentdocument is left here, and known has established that frameWindow is set. For a
  // frame the page could not reach, the reference is empty.
  return Answer(RefTo(frameWindow->document), result);
}

// Compares id and name exactly, case included. No match gives an empty value, one match the
// element itself, and more a new collection in document order: two elements named "kind" give a
// list of length 2 that "item" can index.
DispatchValue Collection::NamedItem(const std::string& name) const {
  std::vector<Node*> found;
  for (Node* node : items_) {
    auto* element = static_cast<ElementNode*>(node);
    if (element->Text("id") == name || (element->properties.count("name") && element->Text("name") == name))
      found.push_back(node);
  }
  if (found.empty()) return {};
  if (found.size() == 1) return Ref(found[0]);
  return DispatchRef(std::make_shared<Collection>(graph_, std::move(found), true));
}

int Collection::Invoke(DispatchKind, const std::string& name, const std::vector<DispatchValue>& args,
                       DispatchValue& result) {
  if (name == "length") return Answer(static_cast<double>(items_.size()), result);
  if (name == "item") {
    long long index = 0;
    // A number picks by position, and one out of range gives an empty reference. Any other
    // argument is taken as a name, but only in a list of elements.
    if (IndexArgument(args, index))
      return Answer(index >= 0 && index < static_cast<long long>(items_.size()) ? Ref(items_[index]) : DispatchRef(),
                    result);
    if (ofElements_ && !args.empty()) return Answer(NamedItem(args[0].ToText()), result);
    return kDispatchBadArguments;
  }
  // Frame lists stop here, because the members below cast their items to ElementNode.
  if (!ofElements_) return kDispatchUnknownMember;
  if (name == "nameditem") {
    if (args.empty()) return kDispatchBadArguments;
    return Answer(NamedItem(args[0].ToText()), result);
  }
  if (name == "tags") {
    if (args.empty()) return kDispatchBadArguments;
    // Both sides are lowered, so "INPUT" and "input" find the same elements, while "*" keeps them
    // all.
    std::string tag = LowerAsciiGbk(args[0].ToText());
    std::vector<Node*> found;
    for (Node* node : items_)
      if (tag == "*" || LowerAsciiGbk(static_cast<ElementNode*>(node)->Text("tagname")) == tag) found.push_back(node);
    return Answer(DispatchRef(std::make_shared<Collection>(graph_, std::move(found), true)), result);
  }
  return kDispatchUnknownMember;
}

// A member that is missing or not a string reads as empty text, so a partial snapshot still
// parses.
std::string TextMember(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? Utf8ToGbk(it->get<std::string>()) : std::string();
}

ElementNode* ParseElement(Graph& graph, const Json& source) {
  auto* element = graph.Add<ElementNode>();
  element->properties["tagname"] = TextMember(source, "tag");
  element->properties["id"] = TextMember(source, "id");
  element->properties["classname"] = TextMember(source, "className");
  element->properties["title"] = TextMember(source, "title");
  // Unlike the four above, these exist only when the snapshot has them as strings. An element
  // without a value thus answers kDispatchUnknownMember instead of empty text.
  for (const char* key : {"name", "value", "text", "src", "href"}) {
    auto it = source.find(key);
    if (it != source.end() && it->is_string()) element->properties[key] = Utf8ToGbk(it->get<std::string>());
  }
  // A numeric selectedIndex is what marks an element as a drop-down list. Without it the element's
  // options are not linked.
  auto selected = source.find("selectedIndex");
  if (selected != source.end() && selected->is_number()) {
    element->isSelect = true;
    element->properties["selectedindex"] = selected->get<double>();
  }
  return element;
}

// Gives null when source is not an object; a window left with a null document then refuses access.
// depth is 0 for the top document and grows by one with each level of frames.
DocumentNode* ParseDocument(Graph& graph, const Json& source, int depth) {
  if (!source.is_object()) return nullptr;
  auto* document = graph.Add<DocumentNode>();
  auto* browser = graph.Add<BrowserNode>();
  browser->document = document;
  document->browser = browser;
  document->url = TextMember(source, "url");
  document->title = TextMember(source, "title");

  auto elements = source.find("elements");
  if (elements != source.end() && elements->is_array()) {
    for (const Json& element : *elements)
      if (element.is_object()) document->elements.push_back(ParseElement(graph, element));
    // Options refer to elements by position, so they are linked once all exist.
    std::size_t position = 0;
    // position advances only for objects, just as the first loop stored them, so node and element
    // stay in step. In a list of object, number, object, the last one has position 1, and an
    // option index of 1 means that one.
    for (const Json& element : *elements) {
      if (!element.is_object()) continue;
      auto* node = static_cast<ElementNode*>(document->elements[position++]);
      auto options = element.find("options");
      if (!node->isSelect || options == element.end() || !options->is_array()) continue;
      // Negative, fractional and too large positions are left out, so each stored option points at
      // an element of this document.
      for (const Json& index : *options)
        if (index.is_number_unsigned() && index.get<std::size_t>() < document->elements.size())
          node->options.push_back(document->elements[index.get<std::size_t>()]);
    }
  }

  auto frames = source.find("frames");
  if (frames == source.end() || !frames->is_array()) return document;
  for (const Json& frame : *frames) {
    if (!frame.is_object()) continue;
    auto* window = graph.Add<WindowNode>();
    // Added before its content is read, so a frame without a readable document still keeps its
    // place and counts in "length".
    document->frames.push_back(window);
    auto content = frame.find("document");
    // Documents at depths 0 to 16 are parsed. A frame inside one at depth 16 gets a window with no
    // document, which also bounds the recursion.
    if (content != frame.end() && depth < kMaxFrameDepth) window->document = ParseDocument(graph, *content, depth + 1);
    // Ties the FRAME or IFRAME element to its window, which is what gives that element
    // contentwindow and contentdocument. The position counts within the document holding the
    // frame, not the one shown in it.
    auto element = frame.find("element");
    if (element != frame.end() && element->is_number_unsigned() && element->get<std::size_t>() < document->elements.size())
      static_cast<ElementNode*>(document->elements[element->get<std::size_t>()])->frameWindow = window;
  }
  return document;
}

}  // namespace

DispatchRef ParseDocumentSnapshot(std::string_view json) {
  // With exceptions off, malformed text yields a discarded value, which the next line turns into
  // an empty reference.
  Json source = Json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (source.is_discarded() || !source.is_object()) return {};
  auto graph = std::make_shared<Graph>();
  DocumentNode* top = ParseDocument(*graph, source, 0);
  // top cannot be null here, since source was just found to be an object. The returned reference
  // takes over keeping the graph alive once the local pointer is gone.
  return DispatchRef(std::shared_ptr<DispatchObject>(graph, top));
}

// The cast fails for an empty reference, for a Collection and for objects that do not come from a
// snapshot, and the answer is then empty, as it is for an element.
DispatchRef SnapshotBrowserOf(const DispatchRef& object) {
  auto* node = dynamic_cast<Node*>(object.Object());
  return node ? node->BrowserRef() : DispatchRef();
}

}  // namespace vk
