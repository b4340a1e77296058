#pragma once
// Where the window skin gets attached to and detached from the toolkit.

namespace vk {

class SkinPort {
 public:
  virtual ~SkinPort() = default;
  virtual bool AttachSkin() = 0;
  virtual void DetachSkin() = 0;
};

}  // namespace vk
