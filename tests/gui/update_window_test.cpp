// The update window as a user meets it: its texts and places, the progress of
// a real download from the update source stand-in (slowed so it can be
// watched), the replacement text at the end, closing it mid-download, and the
// update source's notice in the main window's announcement group.

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <optional>

#include "app/settings.h"
#include "app/startup_update.h"
#include "fakes/scratch_folder.h"
#include "gui_test_support.h"
#include "integration/service_process.h"
#include "platform/posix/files.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_update_system.h"
#include "platform/qt/dialogs/qt_message_box.h"
#include "platform/qt/dialogs/qt_update_window.h"
#include "update/update_check.h"
#include "update_archive.h"
#include "web/http_request.h"

using namespace vk;
using vk::test::Named;

namespace {

// Real files in a scratch run directory; starting the new program and ending
// the process are only noted.
class NotingSystem : public PosixUpdateSystem {
 public:
  // MakeRunDirectory sets this to a file it has written, and ExecutablePath hands it out, so the
  // update code takes that scratch file for the running program.
  std::string program;
  std::vector<std::string> started;  // read once the download's thread has ended
  // Stays -1 until EndProcess is called, so "never ended" can be told from exit code 0. It is
  // atomic because a test timer polls it while the update is still under way.
  std::atomic<int> endedWith{-1};
  std::string ExecutablePath() override { return program; }
  bool StartProgram(const std::string& path, const std::vector<std::string>&) override {
    // Only the path is kept, the arguments are dropped. The true returned tells the caller that
    // the new program started.
    started.push_back(path);
    return true;
  }
  void LetGoOfInstance() override {}
  void TakeBackInstance() override {}
  // Unlike a real process end, this returns to its caller, so the update window stays open until
  // the test closes it.
  void EndProcess(int code) override { endedWith = code; }
};

// One state of the window as the watching timer saw it: the progress label's text together with
// the bar's value at the same tick.
struct Frame {
  QString text;
  int bar;
};

}  // namespace

class UpdateWindowTest : public QObject {
  Q_OBJECT

 private:
  // The source gets this private key and the fetch gets the public half derived from it, so the
  // two match. One key serves every test of the object.
  std::string keyPem_ = services::NewPrivateKeyPem();

  std::unique_ptr<test::ServiceProcess> StartSource(const std::vector<std::string>& extra) {
    const std::string keyFile = scratch_.File("maker.pem");
    WriteWholeFile(keyFile, keyPem_);
    std::vector<std::string> options{"--update-key", keyFile, "--update-name", "velkarin-2.2.0",
                                     "--update-notice", "新版本公告：今日起支持自动更新"};
    // The extra options go last, after the key, name and notice that every source here is started
    // with.
    options.insert(options.end(), extra.begin(), extra.end());
    return std::make_unique<test::ServiceProcess>(options);
  }

  std::optional<LatestVersionRecord> Record(const test::ServiceProcess& source) {
    // The result is empty when no record could be had, so callers check has_value() before using
    // it. The last argument throws the log lines away.
    return FetchUpdateRecord(source.BaseUrl() + "/update/latest.json", services::PublicKeyBase64(keyPem_), 10,
                             [](const std::string& url) { return SendHttpRequest(url); },
                             [](const std::string&) {});
  }

  // A scratch run directory holding the running program's stand-in file and
  // its data folder.
  std::string MakeRunDirectory(const char* name, NotingSystem& system) {
    // All tests share one scratch folder, so each passes its own name ("run", "closed") to keep
    // its files apart.
    const std::string run = scratch_.File(name);
    std::filesystem::create_directories(run + "/data");
    system.program = run + "/velkarin";
    // An empty string means the program file could not be written; callers check for it before
    // going on.
    return WriteWholeFile(system.program, "old program") ? run : std::string();
  }

  // CheckForUpdate for this program in run, its data beside it.
  static void CheckForUpdateIn(const LatestVersionRecord& record, const std::string& run, MessageBoxPort& messages,
                             UpdateWindowPort& window, UpdateSystemPort& system, UpdateLog log) {
    // Lives only as long as this call, which is enough because CheckForUpdate returns after the
    // window is done with. The tests read their results right after it.
    PosixFiles files;
    UpdateContext context{.programVersion = kProgramVersion,
                          .installed = false,
                          .http = {},
                          .messages = messages,
                          .window = window,
                          .site = {run, run + "/data", system, files, std::move(log)}};
    CheckForUpdate(record, context);
  }

  test::ScratchFolder scratch_{"velkarin-update-gui"};

 private slots:
  void downloadShowsItsProgressAndEndsReplacing() {
    // The delay per chunk stretches the download, so that a timer ticking every 10 ms can catch
    // several percentages on the way.
    auto source = StartSource({"--update-chunk-ms", "150"});
    QVERIFY2(source->Started(), source->Output().c_str());
    const auto record = Record(*source);
    QVERIFY(record.has_value());

    NotingSystem system;
    const std::string run = MakeRunDirectory("run", system);
    QVERIFY(!run.empty());

    QtMessageBox messages;
    QtUpdateWindow window;
    QString announced;
    // Has to be arranged before CheckForUpdateIn, which waits on the box and would otherwise never
    // get an answer. Title and text are joined with "|" so that one comparison covers both.
    test::AnswerNextMessageBox([&](QMessageBox* box) {
      announced = box->windowTitle() + "|" + box->text();
      test::Press(box, QString::fromUtf8("确定"));
    });

    std::vector<Frame> frames;
    QStringList staticTexts;
    QRect geometry;
    bool savedMidway = false;
    window.WatchWindows([&](UpdateWindow* w) {
      // Size and fixed texts are copied while the window exists; the checks on them run only after
      // the update call has returned.
      geometry = w->geometry();
      for (const char* name : {"透明标签4", "透明标签2", "透明标签3"}) staticTexts << Named<QLabel>(w, name)->text();
      // Watches what the user sees, at a finer pace than the window's own timer.
      auto* watch = new QTimer(w);
      // The window is both the timer's parent and the connection's context, so the polling ends
      // with the window and never reads labels that are gone.
      QObject::connect(watch, &QTimer::timeout, w, [&, w] {
        const Frame f{Named<QLabel>(w, "透明标签1")->text(), Named<QProgressBar>(w, "进度条1")->value()};
        // Only changes are kept: "0%" with the bar at 0 seen on twenty ticks in a row gives a
        // single frame.
        if (frames.empty() || frames.back().text != f.text || frames.back().bar != f.bar) frames.push_back(f);
        // A range rather than one value, since the bar moves in steps: going from 35 to 52 it
        // would skip 50, yet 52 still gets the picture. The flag limits it to one.
        if (!savedMidway && f.bar >= 40 && f.bar <= 70) {
          savedMidway = true;
          test::SaveScreenshot(w, QStringLiteral("update_window_downloading"));
        }
        // Exit code 0 shows the update ran to its end, and the text shows the window has caught up
        // with it. Stopping the timer first keeps a later tick from clicking again, and the click
        // is what lets CheckForUpdateIn return.
        if (system.endedWith == 0 && f.text == QString::fromUtf8("正在替换文件,请稍后...")) {
          watch->stop();
          test::SaveScreenshot(w, QStringLiteral("update_window_replacing"));
          Named<QPushButton>(w, "关闭")->click();
        }
      });
      watch->start(10);
    });

    CheckForUpdateIn(*record, run, messages, window, system, [](const std::string&) {});

    QCOMPARE(announced, QString::fromUtf8("温馨提示：|当前版本需要更新,我们将会为您自动更新！请稍后..."));
    QCOMPARE(geometry.size(), QSize(380, 150));
    QCOMPARE(staticTexts, QStringList({QString::fromUtf8("正在下载,请稍后。。。。。。"), QString::fromUtf8("当前版本:2.1.0"),
                                       QString::fromUtf8("最新版本:2.2.0")}));
    QVERIFY(savedMidway);
    // Four is the least that fits the checks below: the opening "0%", two percentages in between
    // and the replacement text.
    QVERIFY(frames.size() >= 4);
    // "0%" until the timer's first tick, then the percentages, then the replacement.
    QCOMPARE(frames.front().text, QStringLiteral("0%"));
    int lastBar = 0;
    int between = 0;
    for (const Frame& f : frames) {
      // The bar may stand still while the text changes, but it must never go back.
      QVERIFY2(f.bar >= lastBar, qPrintable(f.text));
      lastBar = f.bar;
      // The opening "0%" lacks the prefix and the replacement text has another one, so neither
      // counts. A bar at 47 must come with "已完成：47%".
      if (f.text.startsWith(QString::fromUtf8("已完成：")) && f.bar > 0 && f.bar < 100) {
        ++between;
        QCOMPARE(f.text, QString::fromUtf8("已完成：%1%").arg(f.bar));
      }
    }
    QVERIFY(between >= 2);
    QCOMPARE(frames.back().text, QString::fromUtf8("正在替换文件,请稍后..."));
    QCOMPARE(frames.back().bar, 100);
    // Exactly one start is expected, of a file in the run directory named after the source's
    // update name with the version in brackets.
    QCOMPARE(system.started, std::vector<std::string>{run + "/velkarin-2.2.0[2.2.0]"});
  }

  void closingTheWindowStopsTheDownload() {
    // A full second per chunk leaves time to close the window well before the archive is complete.
    auto source = StartSource({"--update-chunk-ms", "1000"});
    QVERIFY(source->Started());
    const auto record = Record(*source);
    QVERIFY(record.has_value());
    NotingSystem system;
    const std::string run = MakeRunDirectory("closed", system);
    QVERIFY(!run.empty());

    QtMessageBox messages;
    QtUpdateWindow window;
    test::AnswerNextMessageBox([](QMessageBox* box) { test::Press(box, QString::fromUtf8("确定")); });
    window.WatchWindows([](UpdateWindow* w) {
      auto* watch = new QTimer(w);
      QObject::connect(watch, &QTimer::timeout, w, [w, watch] {
        const QString text = Named<QLabel>(w, "透明标签1")->text();
        // Waits for a percentage above zero, so the download is really moving when it is closed.
        // The opening "0%" has no prefix and does not match either.
        if (text.startsWith(QString::fromUtf8("已完成：")) && text != QString::fromUtf8("已完成：0%")) {
          watch->stop();
          Named<QPushButton>(w, "关闭")->click();
        }
      });
      watch->start(10);
    });
    std::vector<std::string> log;
    CheckForUpdateIn(*record, run, messages, window, system, [&log](const std::string& line) { log.push_back(line); });

    QVERIFY(system.started.empty());
    // Still the initial value, so EndProcess was never called.
    QCOMPARE(system.endedWith, -1);
    // The partly loaded archive must not be left behind, while the old program must still be
    // there.
    QVERIFY(!std::filesystem::exists(run + "/velkarin-2.2.0.zip"));
    QVERIFY(std::filesystem::exists(system.program));
    QVERIFY(!log.empty());
    // Log lines arrive in GBK and are converted before comparing. The closing message has to be
    // the last line, with nothing logged after it.
    QCOMPARE(QString::fromStdString(GbkToUtf8(log.back())), QString::fromUtf8("更新窗口已关闭，下载已停止"));
  }

  void theSourcesNoticeShowsInTheAnnouncementGroup() {
    // The source offers the version the program already has, so no update window may open, yet the
    // notice must still be shown.
    auto source = StartSource({"--update-version", "2.1.0"});
    QVERIFY(source->Started());
    test::TestWindow main;
    bool windowOpened = false;
    QVERIFY(main.Open([&](QtFrontEnd& frontEnd) {
      App& app = *frontEnd.GetApp();
      // The address and key must be in the settings before CheckForUpdateAtStart, which is given
      // only the app, the window and the system.
      app.UpdateSettings([&](Settings& s) {
        s.updateSourceUrl = source->BaseUrl() + "/update/latest.json";
        s.updatePublicKey = services::PublicKeyBase64(keyPem_);
      });
      std::filesystem::create_directories(scratch_.File("announcement-data"));
      frontEnd.SetDataFolder(scratch_.File("announcement-data"));
      frontEnd.ChooseDataFolder();
      QtUpdateWindow window;
      window.WatchWindows([&](UpdateWindow*) { windowOpened = true; });
      NotingSystem system;
      CheckForUpdateAtStart(app, window, system);
    }));
    QVERIFY(!windowOpened);
    auto* notice = Named<QLabel>(main.Window(), "透明标签_公告");
    // The notice may arrive after Open has returned; qWaitFor keeps the event loop running while
    // it polls, for 20 s at most.
    QVERIFY(QTest::qWaitFor([&] { return notice->text() == QString::fromUtf8("新版本公告：今日起支持自动更新"); }, 20000));
  }
};

int main(int argc, char* argv[]) {
  vk::ConfigureBrowserEngine();
  QApplication application(argc, argv);
  UpdateWindowTest test;
  // qExec runs the private slots as tests and returns the number of failures, so exit code 0 means
  // all passed.
  return QTest::qExec(&test, argc, argv);
}

#include "update_window_test.moc"
