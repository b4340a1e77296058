#include "platform/qt/window/edge_anchors.h"

#include <QEvent>
#include <algorithm>
#include <cmath>

namespace vk {

void AnchorEdges(QWidget* child, EdgeShares shares) {
  QWidget* parent = child->parentWidget();
  auto* anchors = parent->findChild<EdgeAnchors*>(QString(), Qt::FindDirectChildrenOnly);
  if (!anchors) anchors = new EdgeAnchors(parent);
  anchors->Add(child, shares);
}

EdgeAnchors::EdgeAnchors(QWidget* parent) : QObject(parent), parent_(parent), placedSize_(parent->size()) {
  parent->installEventFilter(this);
}

void EdgeAnchors::Add(QWidget* child, EdgeShares shares) {
  anchors_.push_back({child, child->geometry(), shares});
  // A parent that has grown already places the newcomer at once.
  if (parent_->size() != placedSize_) Apply();
}

bool EdgeAnchors::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize) Apply();
  return false;
}

void EdgeAnchors::Apply() {
  // A parent smaller than when the controls were placed (never the main
  // window, which keeps that as its smallest size) leaves them where placed.
  const int grownX = std::max(0, parent_->width() - placedSize_.width());
  const int grownY = std::max(0, parent_->height() - placedSize_.height());
  const auto shift = [](int grown, double share) { return static_cast<int>(std::lround(grown * share)); };
  for (const Anchor& a : anchors_) {
    if (!a.child) continue;
    const QRect& p = a.placed;
    const int left = p.left() + shift(grownX, a.shares.left);
    const int top = p.top() + shift(grownY, a.shares.top);
    const int right = p.left() + p.width() + shift(grownX, a.shares.right);
    const int bottom = p.top() + p.height() + shift(grownY, a.shares.bottom);
    a.child->setGeometry(left, top, right - left, bottom - top);
  }
}

}  // namespace vk
