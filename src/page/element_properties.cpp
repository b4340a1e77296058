// Reading an element's properties: texts, the selection of a drop-down list
// and the values of its options.

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/text_routines.h"
#include "page/browser_page.h"

namespace vk {

std::string BrowserPage::ReadTextProperty(const DispatchRef& element, const std::string& property) {
  return element.Get(property).ToText();
}

int BrowserPage::GetSelectedIndex(const DispatchRef& select) {
  double index = select.GetNumber("selectedIndex");
  // A page can put anything in a number; keep it inside int.
  if (std::isnan(index)) return 0;
  constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::trunc(index), kLow, kHigh));
}

std::string BrowserPage::GetOptionValue(const DispatchRef& select, const std::string& option) {
  int number = TextToInt(option);
  int index = IntToText(number) != option                         ? FindOptionIndexByText(select, option)
              : number > std::numeric_limits<int>::min() ? number - 1
                                                         : -1;
  return select.GetObject("options").CallObject("item", {index}).GetText("value");
}

int BrowserPage::FindOptionIndexByText(const DispatchRef& select, const std::string& text) {
  int length = static_cast<int>(select.GetNumber("length"));
  for (int i = 1; i <= length; ++i) {
    DispatchRef option = select.GetObject("options").CallObject("item", {i - 1});
    if (option.GetText("text") == text) return i - 1;
  }
  return 0;
}

}  // namespace vk
