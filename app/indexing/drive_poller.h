// Notices drives that come, go or change their file system. It belongs to one thread.
#pragma once

#include <string>
#include <vector>

#include "app/state/state.h"

namespace ruze::app {

class DrivePoller {
 public:
  // Lists the drives, and says whether they differ from the last listing in a way that matters.
  bool drives_changed();

  // Looks every ten seconds and reconciles the volumes, until the application shuts down.
  void run(AppState& state);

 private:
  struct DriveSignature {
    char letter;
    bool removable;
    std::string file_system;

    bool operator==(const DriveSignature&) const = default;
  };

  std::vector<DriveSignature> drives_;  // by letter
};

}  // namespace ruze::app
