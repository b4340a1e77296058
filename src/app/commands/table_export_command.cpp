#include "app/commands/table_export_command.h"

#include "app/app.h"
#include "app/commands/list_jobs.h"
#include "export/table_export.h"
#include "text/encoding.h"

namespace vk {

namespace {

constexpr const char* kTableFileFilterUtf8 = "Excel 表格（*.xlsx）|*.xlsx|CSV 表格（*.csv）|*.csv";
constexpr const char* kTableFileExtension = ".xlsx";

}  // namespace

void ExportTableCommand(const std::shared_ptr<App>& app, std::optional<PlateResult> view) {
  const std::shared_ptr<FileDialogPort> dialog = app->FileDialog();
  std::string chosen;
  if (!dialog || !dialog->ChooseFile(FileDialogMode::Save, Gbk(kTableFileFilterUtf8), kTableFileExtension, chosen))
    return;
  // The score rules as they stand at the click, for the whole export.
  const std::shared_ptr<const Settings> settings = app->CurrentSettings();
  StartListJob(app, ListJobLists::Plates, Gbk("正在导出表格…"), [app, view, chosen, settings](JobEnding& ending) {
    const TableExport result = WriteTableFile(ListExportRows(app->Plates(), view, settings->scoreRules),
                                              TableFormatOfPath(chosen), app->Files(), chosen);
    const std::string where = Utf8ToGbk(chosen);
    if (result.written)
      app->Log().AppendLog(Gbk("导出表格完成：") + std::to_string(result.rows) + Gbk("行已写入>") + where);
    ending.Run();
    if (result.written) app->ShowNotice(Gbk("已导出到>") + where);
    else app->ShowNotice(Gbk("导出表格失败，") + result.problem + Gbk("：") + where, kIconError);
  });
}

}  // namespace vk
