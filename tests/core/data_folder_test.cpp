// The data folder: beside the program when it may write there and is not
// installed, else the user's data folder, said once in the log when the
// program's own folder was refused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/data_folder.h"
#include "fakes/fake_ports.h"
#include "text/encoding.h"

namespace vk {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataFolder, BesideTheProgramWhenWritableAndNotInstalledElseTheUsersDataFolder) {
  struct Case {
    const char* what;
    bool runWritable;
    bool installed;
    const char* xdgDataHome;
    std::string folder;
  };
  const Case cases[] = {
      {"run directory writable", true, false, "/home/u/.data", "/opt/velkarin/data"},
      {"read-only: XDG data home", false, false, "/home/u/.data", "/home/u/.data/velkarin/data"},
      {"read-only, no XDG data home: ~/.local/share", false, false, nullptr, "/home/u/.local/share/velkarin/data"},
      {"a relative XDG data home is ignored", false, false, "rel", "/home/u/.local/share/velkarin/data"},
      {"installed, though writable", true, true, "/home/u/.data", "/home/u/.data/velkarin/data"},
  };
  ScopedVariable home("HOME", "/home/u");
  for (const Case& c : cases) {
    ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
    test::FakeApp fake;
    if (!c.runWritable) fake.files->unwritable.push_back("/opt/velkarin/data/.velkarin-writable");
    if (c.installed) fake.files->files["/opt/velkarin/../share/velkarin/installed"] = "";
    ChooseAppDataFolder(*fake.app);
    EXPECT_EQ(fake.app->DataFolder(), c.folder) << c.what;
    EXPECT_EQ(fake.files->files.count("/opt/velkarin/data/.velkarin-writable") == 1, c.runWritable && !c.installed)
        << c.what;
    const std::vector<std::string> notes = fake.app->SettingsNotes();
    if (c.installed) {
      EXPECT_TRUE(notes.empty()) << c.what;  // the usual place of an installed program
      EXPECT_EQ(fake.system->created.back(), c.folder) << c.what;
    } else if (c.runWritable) {
      EXPECT_TRUE(notes.empty()) << c.what;
    } else {
      ASSERT_EQ(notes.size(), 1u) << c.what;
      EXPECT_EQ(notes[0], Gbk("程序目录不可写，数据保存到：") + c.folder) << c.what;
      EXPECT_EQ(fake.system->created.back(), c.folder) << c.what;
    }
  }
}

}  // namespace
}  // namespace vk
