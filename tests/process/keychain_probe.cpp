// The program's logic over the real credential store (KeychainStore), for the
// credential store's process test. The steps run in the order given; each
// says on standard output what it saw (UTF-8):
//   --save TOKEN      "设置" keeps TOKEN (SaveEditedSettings)
//   --start           the window's start: the stored token read while
//                     "开始查询" waits (LoadQueryTokenAtStart)
//   --check URL PLATE "开始查询" over PLATE against the query service at URL
//   --read SERVICE    one read of the store's entry under the name SERVICE
//   --write SERVICE V one write of V there
//   --pause           says "paused" and waits for a line on standard input
// Every other window port is a test fake; the log's new lines are printed
// after each step.

#include <QCoreApplication>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/commands/check_command.h"
#include "app/commands/settings_command.h"
#include "app/settings_edit.h"
#include "fakes/fake_ports.h"
#include "lists/list_layouts.h"
#include "platform/keychain/keychain_store.h"
#include "text/encoding.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class Probe {
 public:
  Probe() { fake_.app->SetSecretStore(std::make_shared<vk::KeychainStore>()); }

  bool Save(const std::string& token) {
    const Clock::time_point start = Clock::now();
    const std::string problem = vk::SaveEditedSettings(*fake_.app, vk::EditOf(*fake_.app->CurrentSettings()), token, "");
    std::cout << "save: " << (problem.empty() ? "done" : vk::GbkToUtf8(problem)) << " after "
              << MillisecondsSince(start) << " ms\n";
    return problem.empty();
  }

  bool Start() {
    const Clock::time_point start = Clock::now();
    vk::LoadQueryTokenAtStart(fake_.app);
    if (!fake_.window->WaitForButton(vk::WindowButton::StartCheck, false, std::chrono::seconds(60))) {
      std::cout << "start: 开始查询 still disabled\n";
      return false;
    }
    const std::string token = fake_.app->QueryAccessToken();
    std::cout << "start: 开始查询 enabled after " << MillisecondsSince(start) << " ms, token "
              << (token.empty() ? "none" : "\"" + token + "\"") << '\n';
    return true;
  }

  bool Check(const std::string& url, const std::string& plate) {
    fake_.app->UpdateSettings([&url](vk::Settings& s) {
      s.queryServiceUrl = url;
      s.queryAccountName = "probe";
    });
    vk::ListRow row;
    row.texts[vk::kPlateNumberColumn] = vk::Gbk(plate.c_str());
    fake_.app->Plates().RemoveAllRows();
    fake_.app->Plates().Append(row);
    const std::size_t noticesBefore = NoticeCount();
    vk::StartCheckRun(fake_.app);
    if (!fake_.messages->WaitForMessages(noticesBefore + 1, std::chrono::seconds(60))) {
      std::cout << "check: no end\n";
      return false;
    }
    const auto result = fake_.app->Plates().RowAt(0);
    const int value = result ? result->value : 0;
    std::cout << "check: " << plate << ' '
              << (value == vk::kAvailable ? "可用" : value == vk::kTaken ? "占用" : "失败")
              << (result && !result->texts[vk::kNoteColumn].empty() ? " " + vk::GbkToUtf8(result->texts[vk::kNoteColumn])
                                                                     : std::string())
              << '\n';
    return true;
  }

  void PrintNewLogLines() {
    const std::string text = vk::GbkToUtf8(fake_.log->LogText());
    std::size_t from = printedLog_;
    printedLog_ = text.size();
    while (from < text.size()) {
      std::size_t end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(from, end - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) std::cout << "log: " << line << '\n';
      from = end + 1;
    }
  }

 private:
  std::size_t NoticeCount() {
    std::lock_guard l(fake_.messages->m);
    return fake_.messages->shown.size();
  }

  vk::test::FakeApp fake_;
  std::size_t printedLog_ = 0;
};

void Read(const std::string& service) {
  const Clock::time_point start = Clock::now();
  std::string value;
  const bool found = vk::KeychainStore(service).ReadSecret(vk::kQueryTokenSecretKey, value);
  std::cout << "read " << service << ": " << (found ? "\"" + value + "\"" : "nothing") << " after "
            << MillisecondsSince(start) << " ms\n";
}

bool Write(const std::string& service, const std::string& value) {
  const bool written = vk::KeychainStore(service).WriteSecret(vk::kQueryTokenSecretKey, value);
  std::cout << "write " << service << ": " << (written ? "done" : "failed") << '\n';
  return written;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The window program has its application object before the store is used.
  QCoreApplication application(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  Probe probe;
  bool good = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& step = args[i];
    const std::size_t operands = step == "--check" || step == "--write" ? 2 : step == "--save" || step == "--read" ? 1 : 0;
    if (operands > 0 && i + operands >= args.size()) {
      std::cerr << "keychain_probe: " << step << " needs " << operands << " operands\n";
      return 2;
    }
    if (step == "--save") good = probe.Save(args[i + 1]) && good;
    else if (step == "--start") good = probe.Start() && good;
    else if (step == "--check") good = probe.Check(args[i + 1], args[i + 2]) && good;
    else if (step == "--read") Read(args[i + 1]);
    else if (step == "--write") good = Write(args[i + 1], args[i + 2]) && good;
    else if (step == "--pause") {
      std::cout << "paused" << std::endl;
      std::string line;
      std::getline(std::cin, line);
    } else {
      std::cerr << "keychain_probe: unknown step " << step << '\n';
      return 2;
    }
    i += operands;
    probe.PrintNewLogLines();
    std::cout.flush();
  }
  return good ? 0 : 1;
}
