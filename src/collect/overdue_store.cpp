#include "collect/overdue_store.h"

#include "ports/clock_port.h"
#include "ports/files_port.h"
#include "text/encoding.h"
#include "text/text_routines.h"
#include "text/time_text.h"

namespace vk {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool MayNotBeInFileName(unsigned char c) {
  return c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

// Replaces per character, so the second byte of a GBK character (which may be
// "\\" or "|") is never taken for one of the forbidden ASCII characters.
std::string FileNamePart(std::string_view code) {
  std::string part;
  for (const std::string& character : SplitCharacters(code)) {
    if (character.size() == 1 && MayNotBeInFileName(static_cast<unsigned char>(character[0])))
      part += '_';
    else if (character == kLineEnd)
      part += "__";
    else
      part += character;
  }
  return part;
}

}  // namespace

std::string OverdueFileName(std::string_view date, std::string_view glbm, std::string_view hpzl) {
  return std::string(date) + FileNamePart(glbm) + FileNamePart(hpzl) + ".txt";
}

std::vector<std::string> OverdueEntriesFromText(std::string_view text) { return SplitText(text, kLineEnd); }

std::string OverdueTextFromEntries(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text.append(entry).append(kLineEnd);
  return text;
}

std::string OverdueStore::TodaysPath(std::string_view glbm, std::string_view hpzl) const {
  const std::string date = FormatTimeText(clock_.Now(), 1, 1, clock_.IsTwentyFourHourClock());
  // Paths are the system's own bytes; the codes come from the page in GBK.
  return dataFolder_ + "/" + GbkToUtf8(OverdueFileName(date, glbm, hpzl));
}

bool OverdueStore::Load(const std::string& path, std::vector<std::string>& entries) const {
  std::string text;
  if (!files_.ReadWholeFile(path, text)) return false;
  entries = OverdueEntriesFromText(text);
  return true;
}

bool OverdueStore::Save(const std::string& path, const std::vector<std::string>& entries) const {
  return files_.WriteWholeFile(path, OverdueTextFromEntries(entries));
}

}  // namespace vk
