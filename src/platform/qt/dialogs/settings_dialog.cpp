#include "platform/qt/dialogs/settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/app.h"
#include "app/commands/settings_command.h"
#include "check/query_service_address.h"
#include "platform/qt/qt_text.h"

namespace vk {

namespace {

QLineEdit* NamedLine(const char* name, const std::string& utf8, QWidget* parent) {
  auto* line = new QLineEdit(QString::fromStdString(utf8), parent);
  line->setObjectName(QString::fromUtf8(name));
  return line;
}

}  // namespace

SettingsDialog::SettingsDialog(std::shared_ptr<App> app, std::string settingsPath, QWidget* parent)
    : QDialog(parent), app_(std::move(app)), settingsPath_(std::move(settingsPath)) {
  setObjectName("设置");
  setWindowTitle(QString::fromUtf8("设置"));
  const SettingsEdit current = EditOf(*app_->CurrentSettings());
  hadToken_ = !app_->QueryAccessToken().empty();

  queryUrl_ = NamedLine("查询服务地址", current.queryServiceUrl, this);
  queryUrl_->setPlaceholderText(QStringLiteral("http://127.0.0.1:8088/query"));
  plainHttpWarning_ = new QLabel(this);
  plainHttpWarning_->setObjectName(QString::fromUtf8("明文警告"));
  plainHttpWarning_->setWordWrap(true);
  plainHttpWarning_->setStyleSheet(QStringLiteral("color: #b00000;"));
  connect(queryUrl_, &QLineEdit::textChanged, this, &SettingsDialog::ShowPlainHttpWarning);
  ShowPlainHttpWarning();
  account_ = NamedLine("查询账号", current.queryAccountName, this);
  // The token is never shown: an empty box keeps the one held, typing replaces it.
  token_ = NamedLine("访问令牌", {}, this);
  token_->setEchoMode(QLineEdit::Password);
  token_->setPlaceholderText(QString::fromUtf8(hadToken_ ? "已保存（留空则不变）" : "未设置"));
  infoServer_ = NamedLine("信息服务器", current.infoServerUrl, this);
  portalHosts_ = new QPlainTextEdit(QString::fromStdString(current.portalHostsText), this);
  portalHosts_->setObjectName(QString::fromUtf8("门户主机"));

  auto* form = new QFormLayout;
  form->addRow(QString::fromUtf8("查询服务地址："), queryUrl_);
  form->addRow(QString(), plainHttpWarning_);
  form->addRow(QString::fromUtf8("查询账号："), account_);
  form->addRow(QString::fromUtf8("访问令牌："), token_);
  form->addRow(QString::fromUtf8("信息服务器："), infoServer_);
  form->addRow(QString::fromUtf8("门户主机（每行一个）："), portalHosts_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  resize(520, 480);
}

void SettingsDialog::ShowPlainHttpWarning() {
  const std::string warning = PlainHttpWarning(queryUrl_->text().trimmed().toStdString());
  plainHttpWarning_->setText(FromGbk(warning));
  plainHttpWarning_->setVisible(!warning.empty());
}

void SettingsDialog::accept() {
  const SettingsEdit edit{queryUrl_->text().trimmed().toStdString(), account_->text().trimmed().toStdString(),
                          infoServer_->text().trimmed().toStdString(), portalHosts_->toPlainText().toStdString()};
  std::optional<std::string> token;
  if (!token_->text().isEmpty()) token = ToGbk(token_->text());
  const std::string problem = SaveEditedSettings(*app_, edit, token, settingsPath_);
  if (!problem.empty()) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8("设置"), FromGbk(problem), QMessageBox::Ok, this);
    box.setObjectName("设置无效");
    box.exec();
    return;
  }
  QDialog::accept();
}

}  // namespace vk
