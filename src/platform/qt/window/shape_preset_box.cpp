/*
 * Fills a drop-down from kShapePresets and merges each picked token into the line edit through
 * AddShapeToken, which takes and returns GBK, so the box's text is converted there and back.
 */
#include "platform/qt/window/shape_preset_box.h"

#include "filter/shape_presets.h"
#include "platform/qt/qt_text.h"

namespace vk {

QComboBox* CreateShapePresetBox(QWidget* parent, QLineEdit* shapeBox) {
  auto* presets = new QComboBox(parent);
  presets->setPlaceholderText(QString::fromUtf8("常用号型"));
  for (const ShapePreset& preset : kShapePresets)
    presets->addItem(QString::fromUtf8(preset.captionUtf8), QString::fromLatin1(preset.token));
  presets->setCurrentIndex(-1);
  // activated comes from a user's pick, not from setCurrentIndex, so the reset below does not run
  // this again.
  QObject::connect(presets, &QComboBox::activated, shapeBox, [presets, shapeBox](int index) {
    const std::string token = presets->itemData(index).toString().toStdString();
    // Replacing the whole text as one edit keeps it undoable with Ctrl+Z.
    shapeBox->selectAll();
    shapeBox->insert(FromGbk(AddShapeToken(ToGbk(shapeBox->text()), token)));
    presets->setCurrentIndex(-1);
    shapeBox->setFocus();
  });
  return presets;
}

}  // namespace vk
