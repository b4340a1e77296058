/*
 * Checks the conversion of a written interface identifier into 16 bytes. The first three groups
 * are stored lowest byte first and the last two in written order: D30C1661-CDAF-11D0 becomes 61 16
 * 0C D3, AF CD, D0 11, and 8A3E stays 8A 3E. Parsing into a target and converting directly must
 * agree, and a refused text must not touch the target.
 */
#include "ports/interface_id.h"

#include <gtest/gtest.h>

namespace {

using vk::InterfaceId;

TEST(InterfaceId, WrittenFormBecomesTheSixteenByteLayout) {
  struct Case {
    const char* text;
    std::array<std::uint8_t, 16> bytes;
  };
  const Case cases[] = {
      {vk::kHtmlDocument2Iid,
       {0x20, 0xC5, 0x6F, 0x62, 0x1E, 0xA4, 0xCF, 0x11, 0xA7, 0x31, 0x00, 0xA0, 0xC9, 0x08, 0x26, 0x37}},
      {vk::kServiceProviderIid,
       {0xC1, 0x40, 0x51, 0x6D, 0x36, 0x74, 0xCE, 0x11, 0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}},
      {vk::kWebBrowserAppSid,
       {0x05, 0xDF, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
      {vk::kWebBrowser2Iid,
       {0x61, 0x16, 0x0C, 0xD3, 0xAF, 0xCD, 0xD0, 0x11, 0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}},
      // Lower-case digits read the same.
      {"{d30c1661-cdaf-11d0-8a3e-00c04fc9e26e}",
       {0x61, 0x16, 0x0C, 0xD3, 0xAF, 0xCD, 0xD0, 0x11, 0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}},
  };
  for (const Case& c : cases) {
    InterfaceId id;
    ASSERT_TRUE(vk::ParseInterfaceId(c.text, id)) << c.text;
    EXPECT_EQ(id.bytes, c.bytes) << c.text;
    EXPECT_EQ(vk::InterfaceIdOf(c.text), id) << c.text;
  }
}

TEST(InterfaceId, MalformedTextsAreRefusedAndLeaveTheTargetAlone) {
  const char* const texts[] = {
      "626FC520-A41E-11CF-A731-00A0C9082637",     // no braces
      "{626FC520-A41E-11CF-A731-00A0C908263}",    // one digit short
      "{626FC520-A41E-11CF-A731-00A0C90826377}",  // one digit more
      "{626FC520A-41E-11CF-A731-00A0C9082637}",   // hyphen out of place
      "{626FC520-A41E-11CF-A731-00A0C908263G}",   // not a hexadecimal digit
      "{626FC520-A41E-11CF-A731-00A0C9082637)",   // wrong closing mark
      "",
  };
  for (const char* text : texts) {
    InterfaceId id;
    // A recognisable filling shows whether a refused text was written through: most of these texts
    // begin with 626FC520, whose first stored byte would be 0x20 instead.
    id.bytes.fill(0xEE);
    EXPECT_FALSE(vk::ParseInterfaceId(text, id)) << text;
    EXPECT_EQ(id.bytes[0], 0xEE) << text;
  }
}

}  // namespace
