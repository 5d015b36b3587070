// The flag that asks long work to end early. Copies share one flag; any thread may use a copy.
#pragma once

#include <atomic>
#include <memory>

namespace ruze {

class StopFlag {
 public:
  void request() const { flag_->store(true); }
  bool requested() const { return flag_->load(); }

  // Whether both are copies of one flag.
  bool operator==(const StopFlag&) const = default;

 private:
  std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace ruze
