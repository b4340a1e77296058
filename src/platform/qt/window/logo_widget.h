#pragma once
// The header's logo: a small licence plate drawn in code, so it stays sharp at
// any scale and needs no image file.

#include <QWidget>

namespace vk {

class LogoWidget : public QWidget {
 public:
  explicit LogoWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vk
