#pragma once
// velkarin-cli check --service URL --account NAME [--line N] [--overdue FILE]
//   [--available-out FILE] [--failed-out FILE] [PLATES_FILE | --saved [--restart] [--data-dir DIR]]

#include <iosfwd>
#include <string>
#include <vector>

#include "lists/plate_file.h"
#include "lists/plate_result.h"
#include "web/http_request.h"

namespace vk {
class SecretStorePort;
}

namespace vk::cli {

// The access token comes from --token-file, else VELKARIN_QUERY_TOKEN, else from store (may be null);
// without any the command refuses to start (exit 2).
int RunCheckCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
                    SecretStorePort* store);

// 可用, 占用, 逾期, 失败 or 未查 (UTF-8).
std::string ResultText(PlateResult result);

// The import's counts of lines left out, on err, when any were.
void SaySkippedLines(const PlateFileImport& file, std::ostream& err);

// Why the query service at url did not answer, one line for standard error;
// empty when it did (or a row's note says why).
std::string ServiceSilenceLine(HttpFailure failure, const std::string& url);

// One row of the printout: "n<TAB>plate<TAB>note<TAB>result", UTF-8, the
// texts' control characters written out (PrintedText) so every row stays one
// line and a terminal shows it as it is.
std::string CheckResultLine(const std::string& numberGbk, const std::string& plateGbk, const std::string& noteGbk,
                            const std::string& resultUtf8);

}  // namespace vk::cli
