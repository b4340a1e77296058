/*
 * Builds the settings form from the App's current settings and saves what the user typed. The
 * constructor fills the boxes from EditOf and has BuildScoreRules add the score rules; accept
 * reads the same boxes back into a SettingsEdit and passes it to SaveEditedSettings. OK closes the
 * dialog only when that reports no problem. The edited fields travel as UTF-8, while the token and
 * the messages shown are converted to and from GBK.
 */
#include "platform/qt/dialogs/settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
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

// The name becomes the widget's object name, not a visible label; the form rows supply the labels.
QLineEdit* NamedLine(const char* name, const std::string& utf8, QWidget* parent) {
  auto* line = new QLineEdit(QString::fromStdString(utf8), parent);
  line->setObjectName(QString::fromUtf8(name));
  return line;
}

// The item has no owner until setItem hands it to the table.
QTableWidgetItem* Cell(const std::string& utf8) { return new QTableWidgetItem(QString::fromStdString(utf8)); }

// A cell that was never filled has no item at all, as in a row just added by insertRow, so a null
// item reads as empty text.
std::string Typed(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text().trimmed().toStdString() : std::string();
}

}  // namespace

// Has to run before ScoreRulesTyped, because it creates the table and the four boxes that method
// reads.
QWidget* SettingsDialog::BuildScoreRules(const ScoreRulesEdit& rules) {
  auto* group = new QGroupBox(QString::fromUtf8("评分规则（号牌的数字符合号型即得其分数，可为负数）"), this);
  group->setObjectName(QString::fromUtf8("评分规则"));
  scoreShapes_ = new QTableWidget(static_cast<int>(rules.shapes.size()), 2, group);
  scoreShapes_->setObjectName(QString::fromUtf8("评分号型"));
  scoreShapes_->setHorizontalHeaderLabels({QString::fromUtf8("号型"), QString::fromUtf8("分数")});
  scoreShapes_->verticalHeader()->hide();
  scoreShapes_->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < static_cast<int>(rules.shapes.size()); ++row) {
    scoreShapes_->setItem(row, 0, Cell(rules.shapes[row].first));
    scoreShapes_->setItem(row, 1, Cell(rules.shapes[row].second));
  }
  auto* add = new QPushButton(QString::fromUtf8("添加一行"), group);
  add->setObjectName(QString::fromUtf8("添加评分号型"));
  // Inserting at rowCount() appends. With 3 rows the new one gets index 3, and rowCount() - 1, now
  // also 3, makes its first cell current.
  connect(add, &QPushButton::clicked, this, [this] {
    scoreShapes_->insertRow(scoreShapes_->rowCount());
    scoreShapes_->setCurrentCell(scoreShapes_->rowCount() - 1, 0);
  });
  auto* remove = new QPushButton(QString::fromUtf8("删除所选行"), group);
  remove->setObjectName(QString::fromUtf8("删除评分号型"));
  connect(remove, &QPushButton::clicked, this, [this] {
    // currentRow() is -1 when no cell is current, for example in an empty table.
    if (scoreShapes_->currentRow() >= 0) scoreShapes_->removeRow(scoreShapes_->currentRow());
  });
  likedDigits_ = NamedLine("喜欢的数字", rules.likedDigits, group);
  likedPoints_ = NamedLine("喜欢加分", rules.likedPoints, group);
  dislikedDigits_ = NamedLine("不喜欢的数字", rules.dislikedDigits, group);
  dislikedPoints_ = NamedLine("不喜欢减分", rules.dislikedPoints, group);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  auto* digits = new QFormLayout;
  // Stretch factors 2 and 1 give the digit list twice the share of the points box. The returned
  // layout has no parent until addRow takes it over.
  auto pair = [group](QLineEdit* list, const char* label, QLineEdit* points) {
    auto* row = new QHBoxLayout;
    row->addWidget(list, 2);
    row->addWidget(new QLabel(QString::fromUtf8(label), group));
    row->addWidget(points, 1);
    return row;
  };
  digits->addRow(QString::fromUtf8("喜欢的数字："), pair(likedDigits_, "每个加分：", likedPoints_));
  digits->addRow(QString::fromUtf8("不喜欢的数字："), pair(dislikedDigits_, "每个减分：", dislikedPoints_));
  auto* layout = new QVBoxLayout(group);
  layout->addWidget(scoreShapes_, 1);
  layout->addLayout(buttons);
  layout->addLayout(digits);
  return group;
}

// Takes the table rows in their order, blank ones included. Nothing is parsed here: points typed
// as "abc" go on as that text, and judging them is left to the save.
ScoreRulesEdit SettingsDialog::ScoreRulesTyped() const {
  ScoreRulesEdit rules;
  for (int row = 0; row < scoreShapes_->rowCount(); ++row)
    rules.shapes.emplace_back(Typed(scoreShapes_, row, 0), Typed(scoreShapes_, row, 1));
  rules.likedDigits = likedDigits_->text().trimmed().toStdString();
  rules.likedPoints = likedPoints_->text().trimmed().toStdString();
  rules.dislikedDigits = dislikedDigits_->text().trimmed().toStdString();
  rules.dislikedPoints = dislikedPoints_->text().trimmed().toStdString();
  return rules;
}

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
  // The slot writes to plainHttpWarning_, so the label has to be created before this connection.
  connect(queryUrl_, &QLineEdit::textChanged, this, &SettingsDialog::ShowPlainHttpWarning);
  // textChanged reports later edits only, so the address already in the box needs this first call.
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
  // Goes to the override below, which saves first, not straight to QDialog::accept.
  connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  // Settings without score rules open with a default ScoreRulesEdit, so the group is there to be
  // filled in either way.
  layout->addWidget(BuildScoreRules(current.scoreRules ? *current.scoreRules : ScoreRulesEdit{}), 1);
  layout->addWidget(buttons);
  resize(560, 760);
}

// Runs on every change of the address. An empty warning hides the label, so the form shows the
// row's text only while there is something to warn about.
void SettingsDialog::ShowPlainHttpWarning() {
  const std::string warning = PlainHttpWarning(queryUrl_->text().trimmed().toStdString());
  plainHttpWarning_->setText(FromGbk(warning));
  plainHttpWarning_->setVisible(!warning.empty());
}

// A failed save returns without calling QDialog::accept, so the dialog stays open with everything
// typed still in place. That is why exec() gives Accepted only after a successful save, which the
// check commands rely on when they open this dialog.
void SettingsDialog::accept() {
  // The values are matched by position, so their order must follow SettingsEdit. The host list
  // keeps its line breaks and is passed on untrimmed, unlike the single-line boxes.
  const SettingsEdit edit{queryUrl_->text().trimmed().toStdString(), account_->text().trimmed().toStdString(),
                          infoServer_->text().trimmed().toStdString(), portalHosts_->toPlainText().toStdString(),
                          ScoreRulesTyped()};
  // No value means nothing was typed, which is different from an empty token. The text is not
  // trimmed, so a typed space counts as part of it.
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
