// The packaged page as a web site: which addresses are its own, and the answer to each request.
// Nothing is ever read from a disk. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ruze-desktop/app_context.h"

namespace ruze::desktop {

struct Response {
  int status;
  std::string_view reason;
  std::string_view content_type;
  std::string_view body;
};

class Site {
 public:
  using Header = std::pair<std::string, std::string>;

  // `origin` is a scheme and a host, with no slash at its end.
  Site(std::string origin, const AppContext& context);

  const std::string& origin() const { return origin_; }
  std::string start_address() const;

  // Only such an address may be shown, and only a page at one may call commands.
  bool owns(std::string_view address) const;

  Response answer(std::string_view address) const;
  // With the content security policy.
  std::vector<Header> headers(const Response& response) const;

 private:
  std::string origin_;
  std::span<const Asset> assets_;
  std::string security_policy_;
};

}  // namespace ruze::desktop
