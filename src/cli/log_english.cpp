/*
 * Adds an English half to Chinese log lines by matching them against a table of shapes.
 * WithEnglish tries the shapes in table order; Fits compares a line with one shape and collects
 * the texts its blanks stood for. InEnglish then rewrites those that are durations, and FillBlanks
 * puts them into the English pattern. A line that fits no shape is returned unchanged, so a
 * missing entry costs the translation but not the message.
 */
#include "cli/log_english.h"

#include <string_view>
#include <vector>

#include "cli/messages.h"

namespace vk::cli {

namespace {

// A line's shape: "{}" stands for any text (a count, a name, a path), which
// the English takes over in the same order. The first shape that fits the
// whole line is taken, so a narrower shape goes before a wider one.
struct LineShape {
  // Compared byte for byte with the line, punctuation and full-width spaces included. If the
  // logged wording changes and this does not, the line silently loses its English.
  const char* chinese;
  const char* english;
};

// Order matters where one shape covers another. The progress shape ending in 剩余时间：计算中 stands
// before the one ending in 剩余时间：{}; the other way round, 计算中 would be taken as a time and the
// English would read "计算中 left".
constexpr LineShape kShapes[] = {
    // The segment and overdue collections.
    {"当前共检索到{}个数据,请等待获取完毕", "the portal holds {} rows; collecting them all"},
    {"当前共检索到{}个数据,请等待获取完毕！", "the portal holds {} rows; collecting them all"},
    {"号段获取完毕！请手动跳转筛选页面!", "all segments collected"},
    {"门户未正常应答（未登录、登录已失效或网络故障），号段可能不全，已获取{}个",
     "the portal did not answer properly (not signed in, the sign-in lapsed, or a network fault): the segments "
     "may be incomplete, {} collected"},
    {"门户第{}页与上一页相同（门户没有按页码翻页），采集到此结束",
     "page {} of the portal is the same as the one before (the portal does not page): the collection ends here"},
    {"门户已返回{}行，超过总数{}行一页以上（门户没有按页码翻页），采集到此结束",
     "the portal has returned {} rows, over a page more than its total of {} (the portal does not page): the "
     "collection ends here"},
    {"正获取逾期数据....", "collecting the overdue plates…"},
    {"逾期获取失败！请确认是否设置正确!",
     "collecting the overdue plates failed: check the sign-in, the office and the plate kind"},
    {"逾期数据不完整：门户中途未正常应答，本次只取得{}个逾期号牌，仅供本次运行使用，未保存到文件，请稍后重新采集",
     "the overdue list is incomplete: the portal stopped answering part-way; the {} overdue plates got serve this "
     "run only and were not saved to a file: collect again later"},
    {"逾期数据未能写入文件（{}），本次运行仍使用已获取的{}个逾期号牌",
     "the overdue plates could not be written to a file ({}); this run still uses the {} it got"},
    {"逾期获取完毕！请手动跳转筛选页面!", "all overdue plates collected"},
    // The check run.
    {"开始查询：{}个号牌，线路{}，查询服务 {}", "checking {} plates, line {}, query service {}"},
    {"已查询 {} / {}  速度：计算中　剩余时间：计算中", "checked {} of {}, rate and time left not known yet"},
    {"已查询 {} / {}  速度：{}个/分钟　剩余时间：计算中", "checked {} of {}, {} a minute, time left not known yet"},
    {"已查询 {} / {}  速度：{}个/分钟　剩余时间：{}", "checked {} of {}, {} a minute, {} left"},
    {"已停止：已查询{}个，剩余{}个", "stopped: {} asked, {} left"},
    {"查询服务要求稍候：{}秒（HTTP {}），这期间不发出新的查询，之后再查询这个号牌",
     "the query service asked to wait {} s (HTTP {}); no new query goes out meanwhile, then this plate is asked again"},
    {"已找到{}个可用号牌，查询停止", "found {} available plates, the check stops"},
    {"重查失败：{}个结果为失败的号牌，结果在原处更新", "checking the failed again: {} plates whose result is failed, updated in place"},
    {"查询结束：可用{}，占用{}，逾期{}，失败{}，用时{}",
     "check ended: {} available, {} taken, {} overdue, {} failed, in {}"},
    {"查询暂停：连续{}个号牌的回答都是“{}”，查询服务的地址、账号或访问令牌可能有误",
     "check paused: {} plates in a row were answered \"{}\"; the query service's address, account or token may "
     "be wrong"},
    {"继续查询", "check resumed"},
    {"警告：查询服务地址用的是 http 而不是 https，主机 {} 不是本机：访问令牌和所查号牌将以明文经过网络，请改用 https",
     "warning: the query service's address is http, not https, and host {} is not this machine: the token and "
     "the plates cross the network in the clear; use https"},
    // The data folder and the saved list.
    {"程序目录不可写，数据保存到：{}", "the program's folder is not writable; the data is kept in: {}"},
    {"保存的列表无法读取（{}），已改名为 {}；本次从空列表开始，新的列表文件也无法建立（{}），什么也不保存",
     "the saved list cannot be read ({}) and was renamed {}; a new one cannot be made either ({}): nothing is "
     "kept this run"},
    {"保存的列表无法读取（{}），已改名为 {}；本次从空列表开始",
     "the saved list cannot be read ({}) and was renamed {}; this run starts from an empty list"},
    {"保存的列表无法读取（{}），也无法改名移开：{}；本次从空列表开始，什么也不保存",
     "the saved list cannot be read ({}) nor moved aside: {}; this run starts from an empty list and keeps "
     "nothing"},
    {"保存的列表无法读取（{}）：{}", "the saved list cannot be read ({}): {}"},
    {"数据文件夹不可写（{}）：本次运行的列表和结果不会保存",
     "the data folder is not writable ({}): this run's list and results are not kept"},
    {"无法锁定 {}：本次运行的列表和结果不会保存", "cannot lock {}: this run's list and results are not kept"},
    {"保存的列表 {} 正被窗口程序 {} 进程 {} 使用，本次不读也不写它：请关闭它的窗口后再试",
     "the saved list {} is in use by the window program {} (process {}); nothing was read or written: close "
     "its window and try again"},
    {"保存的列表 {} 正被 {} 进程 {} 使用，本次不读也不写它：请等它结束后再试",
     "the saved list {} is in use by {} (process {}); nothing was read or written: wait for it to end and try "
     "again"},
    {"保存的列表 {} 正被另一个 Velkarin 程序使用，本次不读也不写它：请关闭 Velkarin查号软件 的窗口，或等 velkarin-cli "
     "结束后再试",
     "the saved list {} is in use by another Velkarin program; nothing was read or written: close the "
     "Velkarin查号软件 window, or wait for velkarin-cli to end, and try again"},
    // What keeps the saved list from being read or written (the file stays).
    {"磁盘空间不足，保存的列表写不进去：{} 保持原样", "the disk is full: the saved list cannot be written; {} stays as it was"},
    {"数据目录只读，保存的列表写不进去：{} 保持原样",
     "the data folder is read-only: the saved list cannot be written; {} stays as it was"},
    {"保存的列表正被另一个程序锁住，暂时无法读写：{}", "the saved list is locked by another program for now: {}"},
    {"读写保存的列表时出了输入输出错误（{}）：{} 保持原样",
     "an input/output error on the saved list ({}): {} stays as it was"},
    {"保存的列表已损坏（{}）：{}", "the saved list is damaged ({}): {}"},
    {"保存的列表无法读写（{}）：{} 保持原样", "the saved list cannot be read or written ({}): {} stays as it was"},
    {"保存的列表已重新写入", "the saved list is written again"},
    // What an import passed over.
    {"跳过{}行（编码无法识别）", "skipped {} lines in no encoding the file is read in"},
    {"跳过{}个空行、{}行（超过{}字节，不是号牌）", "skipped {} empty lines and {} lines longer than {} bytes (no plate)"},
    {"跳过{}个空行", "skipped {} empty lines"},
    {"跳过{}行（超过{}字节，不是号牌）", "skipped {} lines longer than {} bytes (no plate)"},
};

// Whether text fits shape from here on; the texts the "{}" stood for go to
// taken, in order. A "{}" stands for at least one byte and ends where the
// shape's next words are found (the nearest place that lets the rest fit).
bool Fits(std::string_view shape, std::string_view text, std::vector<std::string>& taken) {
  const std::size_t mark = shape.find("{}");
  // With no blank left the rest must be equal, which ties the match to the end of the line: extra
  // text after a known line makes it not fit.
  if (mark == std::string_view::npos) return shape == text;
  // This test also guards the remove_prefix below: a text shorter than mark cannot equal the
  // shape's opening, so the cut stays within the text.
  if (text.substr(0, mark) != shape.substr(0, mark)) return false;
  text.remove_prefix(mark);
  shape.remove_prefix(mark + 2);
  const std::string_view words = shape.substr(0, shape.find("{}"));
  // No words follow this blank. As the shape's last item it takes the whole rest, which must not
  // be empty; two blanks side by side never fit, since nothing shows where the first one ends.
  if (words.empty()) {
    taken.emplace_back(text);
    return shape.empty() && !text.empty();
  }
  // Searching from 1 gives the blank at least one byte. For 已停止：已查询{}个，剩余{}个 and the line
  // 已停止：已查询12个，剩余30个, the first blank takes 12 up to 个，剩余, and the next call takes 30 up to the
  // final 个.
  for (std::size_t at = text.find(words, 1); at != std::string_view::npos; at = text.find(words, at + 1)) {
    taken.emplace_back(text.substr(0, at));
    // Both shape and the text passed on still begin with words, so the inner call compares them as
    // its opening and then goes on to the next blank.
    if (Fits(shape, text.substr(at), taken)) return true;
    taken.pop_back();
  }
  return false;
}

// A duration of the check's lines ("1小时02分05秒", "2分05秒", "5秒") in English;
// any other text as it is.
std::string InEnglish(std::string_view text) {
  // Largest unit first, as a duration is written; the loop reads the text once from left to right,
  // so this order must stay.
  const std::pair<std::string_view, std::string_view> units[] = {{"小时", " h "}, {"分", " min "}, {"秒", " s"}};
  std::string english;
  std::size_t at = 0;
  for (const auto& [chinese, unit] : units) {
    const std::size_t digits = text.find_first_not_of("0123456789", at);
    // Skips a unit that is not next in the text: no digits at this place, digits running to the
    // end, or another unit after them. For 5秒 the hour and minute rounds leave at alone and the
    // last gives "5 s".
    if (digits == at || digits == std::string_view::npos || text.substr(digits, chinese.size()) != chinese) continue;
    english.append(text.substr(at, digits - at)).append(unit);
    at = digits + chinese.size();
  }
  // The English is used only if the units consumed the whole text: 1小时02分05秒 becomes "1 h 02 min
  // 05 s", while a plain count, a path or an empty text comes back as it was.
  return at == text.size() && !english.empty() ? english : std::string(text);
}

}  // namespace

std::string WithEnglish(const std::string& line) {
  for (const LineShape& shape : kShapes) {
    // Made anew for each shape, because an attempt that fails partway can leave texts behind.
    std::vector<std::string> taken;
    if (!Fits(shape.chinese, line, taken)) continue;
    for (std::string& text : taken) text = InEnglish(text);
    // The blanks are filled by position, so a shape's English must use the texts in the order of
    // its Chinese.
    return line + " / " + FillBlanks(shape.english, taken);
  }
  return line;
}

}  // namespace vk::cli
