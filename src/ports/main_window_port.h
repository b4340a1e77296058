#pragma once
// What the logic may do to the main window. Every text is GBK. Callable from any
// thread: an implementation carries the call over to the window's own thread.

#include <cstddef>
#include <string>
#include <vector>

namespace vk {

enum class WindowLabel {
  Remaining,     // 透明标签_剩余
  Available,     // 透明标签_可用
  Announcement,  // 透明标签_公告
  CheckRate,     // 透明标签_速度: the check's rate and time left
};

enum class WindowButton {
  OpenRegionPortal,   // 按钮1 "跳转该地区"
  CollectOverdue,     // 按钮2 "采集逾期"
  CollectSegments,    // 按钮3 "采集号段"
  FilterPlates,       // 超级按钮_筛选号牌
  StartCheck,         // 超级按钮_开始查询
  StopCheck,          // 超级按钮_停止查询
  ExportUnticked,     // 超级按钮_导出号牌
};

enum class WindowControl {
  AnnouncementGroup,  // 分组框1
};

// The lists of the main window, for what the window shows on them.
enum class WindowList {
  Segments,  // 超级列表框1
  Plates,    // 超级列表框3
};

// The items of the plate list's popup menu 菜单, in the menu's order.
enum class WindowMenuItem {
  SelectAllPlates,        // "全选"
  InvertPlates,           // "反选"
  DeleteCheckedPlates,    // "删除选中"
  DeleteAllPlates,        // "全部删除"
  RemoveDuplicatePlates,  // "去除重复"
  ImportPlates,           // "导入号码[一行一个]"
  ExportFailedPlates,     // "导出失败号码"
  ExportCheckedPlates,    // "导出选中"
  ExportTable,            // "导出表格…"
  CheckFailedAgain,       // "重查失败"
  SortPlatesByResult,     // "按结果排序"
  UndoPlates,             // "撤销" (also Ctrl+Z)
};
inline constexpr WindowMenuItem kPlateMenuItems[] = {
    WindowMenuItem::SelectAllPlates,       WindowMenuItem::InvertPlates,       WindowMenuItem::DeleteCheckedPlates,
    WindowMenuItem::DeleteAllPlates,       WindowMenuItem::RemoveDuplicatePlates, WindowMenuItem::ImportPlates,
    WindowMenuItem::ExportFailedPlates,    WindowMenuItem::ExportCheckedPlates,   WindowMenuItem::ExportTable,
    WindowMenuItem::CheckFailedAgain,
    WindowMenuItem::SortPlatesByResult,    WindowMenuItem::UndoPlates};

enum class WindowEdit {
  IncludePatterns,  // 编辑框1 "包含："
  ExcludePatterns,  // 编辑框2 "不包含："
  NumberShapes,     // 编辑框_号型 "号型："
};

class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;

  // Region box 组合框1.
  virtual void AddRegionItem(const std::string& text) = 0;
  virtual void SelectRegionItem(int index) = 0;
  virtual int RegionSelectedIndex() = 0;  // -1 when none
  virtual std::string RegionItemText(int index) = 0;  // empty when out of range
  // Text of the selected item, empty when none, as the window thread last
  // showed it. Cheap enough to ask once per filtered plate.
  virtual std::string RegionSelectedText() = 0;

  // Line box 组合框2.
  virtual void AddLineItem(const std::string& text) = 0;
  virtual void SelectLineItem(int index) = 0;
  virtual int LineSelectedIndex() = 0;  // -1 when none

  // Label texts are shown in the order they were set, from whichever threads.
  virtual void SetLabelText(WindowLabel label, const std::string& text) = 0;
  // The check's progress bar 进度条_查询: done of total rows, shown "done / total";
  // queued in order with the label texts.
  virtual void SetCheckProgress(int done, int total) = 0;
  virtual void SetButtonDisabled(WindowButton button, bool disabled) = 0;
  virtual void SetMenuItemDisabled(WindowMenuItem item, bool disabled) = 0;
  // Shows text on the list with a busy bar, so a long command on the list
  // is seen working; an empty text takes it away.
  virtual void ShowListWork(WindowList list, const std::string& text) = 0;
  // Scrolls list so the row at that list position is in view (as soon as the
  // view shows it), e.g. the first of the rows an import added.
  virtual void ShowListRow(WindowList list, std::size_t position) = 0;
  virtual void SetControlVisible(WindowControl control, bool visible) = 0;
  virtual void SetCurrentPage(int page) = 0;  // page of 选择夹2
  virtual std::string EditText(WindowEdit edit) = 0;

  // The check's choices on "查号": whether 组合框_查询顺序 says
  // "评分从高到低" (else "列表顺序"), and the N of "找到N个可用后停止" (0: never).
  virtual bool CheckInScoreOrder() = 0;
  virtual int CheckStopAfter() = 0;

  // Sends the embedded browser 互联网浏览器1 to url (GBK).
  virtual void NavigateBrowser(const std::string& url) = 0;
};

}  // namespace vk
