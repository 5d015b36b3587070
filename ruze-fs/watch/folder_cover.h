// How a walk of a watched root has each folder watched just before it lists it, so that a change
// made before then is seen by the listing and one made after it by the watch. Where the system
// watches whole trees this costs nothing; where it watches folders one by one, it spares setting
// up the watches of the whole tree before the walk can begin. Any thread.
#pragma once

#include <vector>

#include "ruze-base/guarded.h"
#include "ruze-platform/change_watch.h"

namespace ruze::fs::watch {

class FolderCover {
 public:
  // Hands `folder` to every watch that is open now.
  void cover(const platform::Folder& folder) const;

  // Lets the folders that `cover` is given reach `watch` for as long as this lives.
  class Attachment {
   public:
    Attachment(FolderCover& cover, platform::ChangeWatch& watch);
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    ~Attachment();

   private:
    FolderCover& cover_;
    platform::ChangeWatch& watch_;
  };

 private:
  RwGuarded<std::vector<platform::ChangeWatch*>> watches_;
};

}  // namespace ruze::fs::watch
