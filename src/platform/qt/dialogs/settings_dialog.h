#pragma once
// The settings dialog "设置": the query service (address, account, access
// token), the information server, the portal host list and the score rules
// ("评分规则": a table of shape → points, the liked and disliked digits). Bad input is
// refused with a message that names the entry; what is accepted is kept by
// SaveEditedSettings (settings file, credential store). An address that
// would send the token in the clear over a network is warned about as it is typed.

#include <QDialog>
#include <memory>
#include <string>

#include "app/settings_edit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace vk {

class App;

class SettingsDialog : public QDialog {
  Q_OBJECT
 public:
  SettingsDialog(std::shared_ptr<App> app, std::string settingsPath, QWidget* parent = nullptr);

  void accept() override;  // checks and keeps; stays open on bad input

 private:
  void ShowPlainHttpWarning();  // under the address, while it sends the token in the clear
  QWidget* BuildScoreRules(const ScoreRulesEdit& rules);
  ScoreRulesEdit ScoreRulesTyped() const;

  std::shared_ptr<App> app_;
  std::string settingsPath_;
  bool hadToken_ = false;
  QLineEdit* queryUrl_ = nullptr;
  QLabel* plainHttpWarning_ = nullptr;
  QLineEdit* account_ = nullptr;
  QLineEdit* token_ = nullptr;
  QLineEdit* infoServer_ = nullptr;
  QPlainTextEdit* portalHosts_ = nullptr;
  QTableWidget* scoreShapes_ = nullptr;
  QLineEdit* likedDigits_ = nullptr;
  QLineEdit* likedPoints_ = nullptr;
  QLineEdit* dislikedDigits_ = nullptr;
  QLineEdit* dislikedPoints_ = nullptr;
};

}  // namespace vk
