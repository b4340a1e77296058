#pragma once
// The plate list's "评分" column: each row's score under the settings' rules,
// computed from its plate whenever the cell is painted (nothing is stored a
// row), and the reason as the cell's tool tip ("AABB +30，8×2 +10，4×1 −10").

#include <QTableView>
#include <memory>

namespace vk {

class App;

// The column of the plate list view that shows the score.
inline constexpr int kScoreViewColumn = 3;

void ShowPlateScores(QTableView* plates, const std::weak_ptr<App>& app);

}  // namespace vk
