#include "app/commands/plate_file_commands.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "app/app.h"
#include "text/encoding.h"
#include "app/commands/list_jobs.h"
#include "ports/files_port.h"

namespace vk {

namespace {

// Rows appended per step of a large import, so the window can show the list
// growing instead of waiting on one long hold of the list's lock.
constexpr std::size_t kImportBatch = 4096;

bool ChoosePlateFile(App& app, FileDialogMode mode, std::string& path) {
  const std::shared_ptr<FileDialogPort> dialog = app.FileDialog();
  if (!dialog) return false;
  return dialog->ChooseFile(mode, Gbk(kPlateFileFilterUtf8), kPlateFileExtension, path);
}

// Paths are the system's bytes (UTF-8); notices speak GBK.
std::string PathForNotice(const std::string& path) { return Utf8ToGbk(path); }

}  // namespace

bool WritePlateFile(App& app, const std::string& text, const std::string& path,
                    const std::function<void()>& beforeNotice) {
  // The dialog has already given a bare name its ".txt" and asked before
  // replacing a file; writing any other name could replace one unasked.
  const bool written = app.Files().WriteOutputFile(path, text);
  if (written) {
    const auto plates = std::count(text.begin(), text.end(), '\n');
    app.Log().AppendLog(Gbk("导出完成：") + std::to_string(plates) + Gbk("个号牌已写入>") + PathForNotice(path));
  }
  if (beforeNotice) beforeNotice();
  if (written) app.ShowNotice(Gbk("已导出到>") + PathForNotice(path));
  else app.ShowNotice(Gbk("导出失败，无法写入文件>") + PathForNotice(path), kIconError);
  return written;
}

void ExportPlatesCommand(const std::shared_ptr<App>& app, PlateSelection selection) {
  std::string chosen;
  if (!ChoosePlateFile(*app, FileDialogMode::Save, chosen)) return;
  StartListJob(app, ListJobLists::Plates, Gbk("正在导出号牌…"), [app, selection, chosen](JobEnding& ending) {
    WritePlateFile(*app, PlateFileText(app->Plates(), selection), chosen, [&ending] { ending.Run(); });
  });
}

void ImportPlatesCommand(const std::shared_ptr<App>& app) {
  std::string chosen;
  if (!ChoosePlateFile(*app, FileDialogMode::Open, chosen)) return;
  StartListJob(app, ListJobLists::Plates, Gbk("正在导入号牌…"),
               [app, chosen](JobEnding&) { ImportPlates(*app, chosen); });
}

void ImportPlates(App& app, const std::string& fileName) {
  std::string bytes;
  if (!app.Files().ReadWholeFile(fileName, bytes)) {
    app.ShowNotice(Gbk("导入失败，无法读取文件>") + PathForNotice(fileName), kIconError);
    return;
  }
  PlateFileImport file = ImportedPlateRows(bytes);
  if (!file.isText) {
    app.ShowNotice(Gbk("导入失败，文件不是文本文件（号牌文件每行一个号牌）>") + PathForNotice(fileName), kIconError);
    return;
  }
  std::vector<ListRow>& rows = file.rows;
  // The job holds the list: the new rows start here.
  const std::size_t firstNew = app.Plates().RowCount();
  for (auto it = rows.begin(); it != rows.end();) {
    auto end = it + static_cast<std::ptrdiff_t>(std::min<std::size_t>(kImportBatch, std::distance(it, rows.end())));
    app.Plates().AppendRows(std::vector<ListRow>(std::make_move_iterator(it), std::make_move_iterator(end)));
    it = end;
  }
  if (!rows.empty()) app.Window().ShowListRow(WindowList::Plates, firstNew);
  std::string report = Gbk("导入完成：新增") + std::to_string(rows.size()) + Gbk("个号牌");
  if (const std::string skipped = SkippedLinesText(file); !skipped.empty()) report += Gbk("，") + skipped;
  app.Log().AppendLog(report + Gbk("，来自>") + PathForNotice(fileName));
}

}  // namespace vk
