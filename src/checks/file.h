#pragma once
#include <string>

#include "json/document.h"
#include "client/request.h"
#include "present/output.h"

namespace ulvenark {

// Has the service analyse one local file, with the progress line naming its
// base name while the file is sent.
Expected<DecodedAnswer> scanFile(Output& io, Api& api, const std::string& path);

// 1 when the verdict's tone is red or yellow, else 0.
int fileStatus(const DecodedAnswer& answer);

// The verdict line with the file's name and threat score, the summary and the
// detail lines.
void showFile(Output& io, const DecodedAnswer& answer);

}  // namespace ulvenark
