#pragma once
// The drop-down beside "号型：": the common shapes, for a user who would
// rather pick one than type it. Picking one adds its token to the box; the
// drop-down then shows its prompt again, so the same shape can be picked twice.

#include <QComboBox>
#include <QLineEdit>

namespace vk {

QComboBox* CreateShapePresetBox(QWidget* parent, QLineEdit* shapeBox);

}  // namespace vk
