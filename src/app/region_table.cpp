/*
 * Keeps the region box's entries as Base64 and decodes them on request; the literals are plain
 * ASCII, so the encoding of the source file cannot alter the GBK bytes.
 */
#include "app/region_table.h"

#include "text/base64.h"
#include "text/text_routines.h"

namespace vk {

// The 53 regions in the order of the region box, as Base64 of their GBK lines,
// each line ended by "\r\n".
const char kRegionTableBase64[] =
    "sbG+qS2+qUENCszsvfItvfJBDQq607GxLby9Tw0Kyb3O9y29+k8NCsTaw8m5xS3DyU8NCsHJxP4t\r\n"
    "wclPDQq8qsHWLbyqTw0KutrB+r2tLbraTw0Kyc+6oy27pkENCr2ty9XEz76pLcvVQQ0Kva3L1c7e\r\n"
    "zv0ty9VCDQq9rcvV0OzW3S3L1UMNCr2ty9Wzo9bdLcvVRA0Kva3L1cvV1t0ty9VFDQq9rcvVxM/N\r\n"
    "qC3L1UYNCr2ty9XBrNTGuNsty9VHDQq9rcvVu7Swsi3L1UgNCr2ty9XRzrPHLcvVSg0Kva3L1dHv\r\n"
    "1t0ty9VLDQq9rcvV1fK9rS3L1UwNCr2ty9XMqdbdLcvVTQ0Kva3L1cvex6gty9VODQrV472turzW\r\n"
    "3S3V40ENCtXjva3E/rKoLdXjQg0K1eO9rc7C1t0t1eNDDQrV472tvM7Qyy3V40YNCtXjva26/tbd\r\n"
    "LdXjRQ0K1eO9rcnc0Mst1eNEDQrV472tvfC7qi3V40cNCtXjva3h6dbdLdXjSA0K1eO9rdbbyb0t\r\n"
    "1eNMDQrV472tzKjW3S3V40oNCtXjva3A9suuLdXjSw0KsLK71S3N7k8NCrijvagtw/ZPDQq9rc73\r\n"
    "LbjTTw0Kyb22qy3Cs08NCrrTxM8t1KVPDQq6/rGxLbb1Tw0Kuv7Ezy3P5k8NCrnjtqst1MFPDQq5\r\n"
    "487317PX5dfU1s7H+C258E8NCrqjxM8tx+1PDQrW2MfsLdPlQQ0Ky8S0qC20qE8NCrnz1t0tufNP\r\n"
    "DQrUxsTPLdTGTw0Kzvey2C2y2E8NCsnCzvctycJPDQq4ysvgLbjKTw0Kx+C6oy3H4E8NCsT+z8Qt\r\n"
    "xP5PDQrQwr2uLdDCTw0K\r\n";

// Decodes afresh on each call and gives the caller its own vector. An entry's position is also its
// index in the portal list and in the saved region choice, so moving a line changes what a stored
// index means.
std::vector<std::string> RegionEntries() {
  return SplitText(DecodeBase64(kRegionTableBase64), "\r\n");
}

}  // namespace vk
