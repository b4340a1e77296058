#pragma once
// Message boxes. Button and icon values are the classic ones every caller of the
// system speaks: the buttons 0 = OK, 4 = Yes/No; the icons 0 = none,
// 16 = error, 48 = warning, 64 = information. The answer is 1 = OK, 6 = Yes,
// 7 = No. Beyond those: the buttons 继续 / 停止, answered 11 (继续) or 2 (停止);
// the buttons 继续 / 重新开始 / 取消, answered 11, 12 (重新开始) or 2 (取消).
// Blocks its caller until the user answers, from whichever thread it is called.

#include <string>

namespace vk {

enum MessageButtons { kButtonsOk = 0, kButtonsYesNo = 4, kButtonsContinueStop = 0x100, kButtonsContinueRestartCancel = 0x200 };
enum MessageIcon { kIconNone = 0, kIconError = 16, kIconWarning = 48, kIconInformation = 64 };
enum MessageAnswer {
  kAnswerOk = 1,
  kAnswerStop = 2,
  kAnswerCancel = 2,
  kAnswerYes = 6,
  kAnswerNo = 7,
  kAnswerContinue = 11,
  kAnswerRestart = 12,
};

// A box without a title of its own is titled "信息：".
inline constexpr const char* kDefaultMessageTitleUtf8 = "信息：";

class MessageBoxPort {
 public:
  virtual ~MessageBoxPort() = default;
  // text and title are GBK; an empty title gives the default one.
  virtual int ShowMessage(const std::string& text, int buttons, int icon,
                          const std::string& title, bool ownedByMainWindow) = 0;
};

}  // namespace vk
