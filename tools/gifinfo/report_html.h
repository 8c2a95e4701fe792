// gifinfo --check --report OUT.html: one page for an author, whole in
// itself (its pictures inside it as data: URIs): every file with its
// verdict in plain words; for each that differs, a picture of the step that
// differs most, what differs, and the command that fixes it, quoted to
// paste into this build's shell.
#pragma once

#include <string>

#include "tools/gifinfo/check_batch.h"

std::string ReportHtml(const CheckBatch& batch);

// Writes the page; false, with why, when it cannot.
bool WriteReport(const CheckBatch& batch, const std::string& path, std::string& error);
