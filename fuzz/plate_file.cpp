// Plate-file import (src/lists/plate_file, text_file): a file the user picks,
// GBK or UTF-8, "\r\n" or "\n" line ends.
//
// Input: the file's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "lists/list_layouts.h"
#include "lists/plate_file.h"
#include "lists/text_file.h"
#include "text/encoding.h"
#include "text/text_routines.h"

namespace {

// Printable ASCII, tab and the line ends: text in either encoding.
bool IsPlainAscii(unsigned char byte) {
  return (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\r' || byte == '\n';
}

// A control byte that no text holds (tab, line and page ends are text).
bool IsControlByte(unsigned char byte) {
  return (byte >= 0x01 && byte <= 0x08) || (byte >= 0x0E && byte <= 0x1F) || byte == 0x7F;
}

unsigned char ByteAt(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// The length of the UTF-8 character at i, 0 when none starts there: the
// lead byte gives the length, every further byte is 10xxxxxx, and the value
// is written in as few bytes as it needs, is no surrogate and at most U+10FFFF.
std::size_t Utf8Character(std::string_view bytes, std::size_t i) {
  const unsigned char lead = ByteAt(bytes, i);
  const std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead >= 0xF8 || i + length > bytes.size()) return 0;
  std::uint32_t value = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((ByteAt(bytes, i + k) & 0xC0) != 0x80) return 0;
    value = value << 6 | (ByteAt(bytes, i + k) & 0x3F);
  }
  const std::uint32_t fewest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < fewest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
  return length;
}

// The length of the GBK character at i, 0 when none starts there: a lead
// byte 81-FE and a trail byte 40-FE other than 7F.
std::size_t GbkCharacter(std::string_view bytes, std::size_t i) {
  if (i + 1 >= bytes.size()) return 0;
  const unsigned char lead = ByteAt(bytes, i), trail = ByteAt(bytes, i + 1);
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 0;
}

// Every byte plain ASCII or part of a whole character of the encoding.
bool IsTextIn(std::string_view bytes, std::size_t (*character)(std::string_view, std::size_t)) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = IsPlainAscii(ByteAt(bytes, i)) ? 1 : character(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// What any reader takes for text: nothing at all, or text in UTF-8 or in GBK throughout.
bool IsCertainlyText(std::string_view bytes) {
  return IsTextIn(bytes, Utf8Character) || IsTextIn(bytes, GbkCharacter);
}

// What no reader takes for text: a NUL byte, or more than half of it control bytes.
bool IsCertainlyNotText(std::string_view bytes) {
  const auto controls = std::count_if(bytes.begin(), bytes.end(), [](char c) { return IsControlByte(c); });
  return bytes.find('\0') != std::string_view::npos || static_cast<std::size_t>(controls) * 2 > bytes.size();
}

// The lines of the file, counted from its bytes: every "\n" ends one, and
// something after the last one is one more. A UTF-8 byte-order mark at the
// start is no line's content.
std::size_t LineCount(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const auto ends = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  return ends + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

// Whether some bytes could be a UTF-8 character of three bytes or more (a
// lead byte of E0 or more and its 10xxxxxx bytes, overlong or not).
bool HoldsLongSequence(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char lead = ByteAt(bytes, i);
    const std::size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 0;
    if (length == 0 || i + length > bytes.size()) continue;
    bool whole = true;
    for (std::size_t k = 1; k < length; ++k) whole = whole && (ByteAt(bytes, i + k) & 0xC0) == 0x80;
    if (whole) return true;
  }
  return false;
}

// Valid UTF-8 throughout: ASCII bytes or whole characters.
bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = ByteAt(bytes, i) < 0x80 ? 1 : Utf8Character(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Each line shaped like GBK: plain bytes below 0x80 or a lead byte 81-FE
// with its trail byte.
bool IsGbkLine(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = ByteAt(line, i) < 0x80 ? 1 : GbkCharacter(line, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The file's lines as GBK when its encoding is beyond doubt: GBK (no
// byte-order mark and nothing that could be a UTF-8 character of three bytes
// or more; a UTF-8 file with Chinese in it always has one) as they are, UTF-8
// (valid throughout, with a byte-order mark or such a character) each
// converted. A GBK line that is not GBK is left out and counted in bad.
// Every "\n" ends a line, one "\r" before it goes, and something after the
// last is one more. False when the encoding is in doubt.
bool LinesAsGbk(std::string_view bytes, std::vector<std::string>& lines, std::size_t& bad) {
  const bool marked = bytes.starts_with("\xEF\xBB\xBF");
  if (marked) bytes.remove_prefix(3);
  const bool gbk = !marked && !HoldsLongSequence(bytes);
  if (!gbk && !(IsUtf8(bytes) && (marked || HoldsLongSequence(bytes)))) return false;
  bad = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::string_view line = bytes.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (gbk && !IsGbkLine(line)) ++bad;
    else lines.push_back(gbk ? std::string(line) : vk::Utf8ToGbk(line));
    start = end + 1;
  }
  return true;
}

// The line without half-width (" ") and full-width (A1 A1) spaces at its
// ends, walking whole GBK characters (a byte of 0x81 or more starts one).
std::string Trimmed(std::string_view line) {
  std::vector<std::string_view> characters;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = ByteAt(line, i) >= 0x81 && i + 1 < line.size() ? 2 : 1;
    characters.push_back(line.substr(i, length));
    i += length;
  }
  const auto isSpace = [](std::string_view c) { return c == " " || c == "\xA1\xA1"; };
  std::size_t begin = 0, end = characters.size();
  while (begin < end && isSpace(characters[begin])) ++begin;
  while (end > begin && isSpace(characters[end - 1])) --end;
  std::string text;
  for (std::size_t i = begin; i < end; ++i) text += characters[i];
  return text;
}

// A line's plate and note: the line itself with the import's note, or, for a
// line with tabs (the way the lists print a row, "n<TAB>plate<TAB>note..."),
// its second field and third field. An empty note field may read either way.
struct ExpectedRow {
  std::string plate, note;
  bool eitherNote = false;
};

ExpectedRow RowOfLine(const std::string& line, const std::string& importNote) {
  ExpectedRow row{line, importNote};
  if (line.find('\t') != std::string::npos) {
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == '\t') fields.emplace_back();
      else fields.back() += c;
    }
    row.plate = fields[1];
    if (fields.size() > 2) row.note = fields[2];
    row.eitherNote = fields.size() > 2 && fields[2].empty();
  }
  row.plate = Trimmed(row.plate);
  return row;
}

// The longest run of bytes between two "\n": no plate can be longer, whatever
// the file's encoding.
std::size_t LongestLine(std::string_view bytes) {
  std::size_t longest = 0;
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return longest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const vk::PlateFileImport file = vk::ImportedPlateRows(bytes);
  const std::vector<vk::ListRow>& rows = file.rows;

  // A file that is not text gives nothing; a text gives one row per non-empty
  // line of a plate's length and counts the other lines; every plate trimmed
  // and within one line.
  if (IsCertainlyText(bytes)) FUZZ_CHECK(file.isText);
  if (IsCertainlyNotText(bytes)) FUZZ_CHECK(!file.isText);
  if (!file.isText) {
    FUZZ_CHECK(rows.empty() && file.skippedLines == 0 && file.emptyLines == 0);
    return 0;
  }
  // Every line is a row, a line too long to be a plate, an empty one or one not
  // text in the file's encoding.
  FUZZ_CHECK(rows.size() + file.skippedLines + file.emptyLines + file.badLines == LineCount(bytes));
  const std::size_t longest = LongestLine(bytes);
  std::size_t total = 0;
  for (const vk::ListRow& row : rows) {
    const std::string& plate = row.texts[vk::kPlateNumberColumn];
    FUZZ_CHECK(!plate.empty() && plate.find('\n') == std::string::npos && plate.size() <= longest);
    FUZZ_CHECK(plate.size() <= vk::kLongestPlateLine);
    FUZZ_CHECK(row.texts[vk::kRowNumberColumn].empty() && !row.checked);
    total += plate.size();
  }
  FUZZ_CHECK(total <= bytes.size());

  // When the encoding is beyond doubt: each row is its line's plate and note,
  // in file order, and the lines passed over are the empty and the long ones.
  const std::string importNote = vk::Gbk("由外部导入");
  std::vector<std::string> lines;
  std::size_t bad = 0;
  if (LinesAsGbk(bytes, lines, bad)) {
    FUZZ_CHECK(bad == file.badLines);
    std::size_t next = 0, empty = 0, skipped = 0;
    for (const std::string& line : lines) {
      const ExpectedRow expected = RowOfLine(line, importNote);
      if (expected.plate.empty() || expected.plate.size() > vk::kLongestPlateLine) {
        ++(expected.plate.empty() ? empty : skipped);
        continue;
      }
      FUZZ_CHECK(next < rows.size());
      const vk::ListRow& row = rows[next++];
      FUZZ_CHECK(row.texts[vk::kPlateNumberColumn] == expected.plate);
      const std::string& note = row.texts[vk::kNoteColumn];
      FUZZ_CHECK(note == expected.note || (expected.eitherNote && note == importNote));
    }
    FUZZ_CHECK(next == rows.size() && empty == file.emptyLines && skipped == file.skippedLines);
  }

  // Written back the way an export writes them and read again as GBK, the
  // plates come back unchanged.
  std::string exported;
  for (const vk::ListRow& row : rows) exported += row.texts[vk::kPlateNumberColumn] + "\r\n";
  const vk::PlateFileImport again = vk::ImportedPlateRows(exported);
  if (IsCertainlyText(exported)) FUZZ_CHECK(again.isText);
  const bool plainAscii =
      std::all_of(exported.begin(), exported.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (plainAscii && again.isText) {
    FUZZ_CHECK(again.rows.size() == rows.size() && again.skippedLines == 0);
    for (std::size_t i = 0; i < rows.size(); ++i)
      FUZZ_CHECK(again.rows[i].texts[vk::kPlateNumberColumn] == rows[i].texts[vk::kPlateNumberColumn]);
  }
  return 0;
}
