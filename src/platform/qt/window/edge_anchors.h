#pragma once
// Lets the controls of a window drawn up at fixed places grow with it. Each
// anchored control moves each of its four edges by a share of how much its
// parent has grown beyond the size the parent had when the control was
// anchored: at that size every control sits exactly where it was placed, and
// a larger window hands its extra room to the controls that can use it (the
// browser, the lists, the log).

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace vk {

// How far each edge follows the parent's growth: 0 stays, 1 moves with the
// parent's right (or bottom) edge, 0.5 with its middle.
struct EdgeShares {
  double left = 0, top = 0, right = 0, bottom = 0;
};

inline constexpr EdgeShares kGrowRight{0, 0, 1, 0};
inline constexpr EdgeShares kGrowBoth{0, 0, 1, 1};
inline constexpr EdgeShares kFollowRight{1, 0, 1, 0};

// Anchors child (placed already) to its parent with shares.
void AnchorEdges(QWidget* child, EdgeShares shares);

class EdgeAnchors : public QObject {
  Q_OBJECT
 public:
  explicit EdgeAnchors(QWidget* parent);
  void Add(QWidget* child, EdgeShares shares);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Anchor {
    QPointer<QWidget> child;
    QRect placed;
    EdgeShares shares;
  };
  void Apply();

  QWidget* parent_;
  QSize placedSize_;  // the parent's size when the controls were placed
  std::vector<Anchor> anchors_;
};

}  // namespace vk
