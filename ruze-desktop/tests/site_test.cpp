#include "ruze-desktop/site.h"

#include <gmock/gmock.h>

namespace ruze::desktop {
namespace {

constexpr Asset ASSETS[] = {{"/index.html", "<html>"}, {"/assets/page.js", "run()"}};

const Site SITE("http://app.localhost",
                AppContext{.assets = ASSETS, .security_policy = "default-src 'self'"});

TEST(Site, AnswersFromTheTable) {
  for (const std::string path : {"/", "/index.html", "/index.html?a=/b", "/#top?"}) {
    const Response page = SITE.answer("http://app.localhost" + path);
    EXPECT_EQ(page.status, 200) << path;
    EXPECT_EQ(page.body, "<html>") << path;
  }
  // A module of any other type is not run.
  const Response script = SITE.answer("http://app.localhost/assets/page.js");
  EXPECT_TRUE(script.content_type.starts_with("text/javascript"));
  // Every answer carries the policy, the refusals too.
  for (const Response& response : {script, SITE.answer("http://app.localhost/gone")}) {
    EXPECT_THAT(SITE.headers(response),
                testing::Contains(Site::Header("Content-Security-Policy", "default-src 'self'")));
  }
}

TEST(Site, HasNothingOutsideTheTable) {
  for (const std::string path : {"/assets", "/assets/", "/../index.html", "/%2e%2e/etc/passwd",
                                 "//etc/passwd", "/C:/Windows/win.ini", "/index.html/x"}) {
    EXPECT_EQ(SITE.answer("http://app.localhost" + path).status, 404) << path;
  }
}

TEST(Site, DisownsAddressesThatOnlyLookLikeItsOwn) {
  for (const char* address :
       {"http://app.localhost.evil.example/", "http://app.localhost@evil.example/",
        "http://app.localhost:8080/", "https://app.localhost/", "blob:http://app.localhost/1",
        "http://evil.example/http://app.localhost/", "about:blank", "file:///index.html", ""}) {
    EXPECT_FALSE(SITE.owns(address)) << address;
    EXPECT_EQ(SITE.answer(address).status, 404) << address;
  }
}

}  // namespace
}  // namespace ruze::desktop
