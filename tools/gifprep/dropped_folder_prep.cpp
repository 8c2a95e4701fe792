#include "tools/common/batch.h"
#include "tools/common/dropped_file.h"
#include "tools/gifprep/dropped_prep.h"
#include "tools/gifprep/prep_batch.h"

int PrepareDroppedFolder(const std::string& folder) {
  std::string trimmed = folder;
  while (trimmed.size() > 3 && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
  const std::string out = trimmed + "-prepared";
  if (Exists(out) && !AskYesNo("gifprep", out +
                                              " already exists.\n\nWrite the prepared files into it, replacing "
                                              "those of the same names?"))
    return 1;
  try {
    const gifprep::BatchResult r = gifprep::PrepareMany({folder}, {std::nullopt, out, DefaultJobs()});
    if (r.Status == 2) {
      ShowMessage("gifprep", "Nothing written: " + out + " cannot take the prepared files.", true);
      return 1;
    }
    ShowMessage("gifprep", "Prepared " + folder + " into " + out + ":\n\n" + r.Summary, r.Status != 0);
    return r.Status;
  } catch (const std::exception& e) {
    ShowMessage("gifprep", "Nothing written.\n\n" + std::string(e.what()), true);
    return 1;
  }
}
