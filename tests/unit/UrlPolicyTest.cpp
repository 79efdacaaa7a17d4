#include <gtest/gtest.h>

#include "platform/UrlPolicy.h"

TEST(UrlPolicy, OnlyWebAddressesWithAHostReachTheBrowser) {
    for (const char* good : {"http://192.168.1.20", "http://192.168.1.20:8080/index.html",
                             "https://portal.example/device?id=5", "HTTPS://Example.com/"}) {
        EXPECT_TRUE(platform::IsOpenableUrl(QString::fromLatin1(good))) << good;
    }
    for (const char* bad :
         {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://host/", "http://", "http:///x",
          "192.168.1.20", "\\\\server\\share", "cmd.exe", " http://host", "http://host\n",
          "http://user:pass@host/", "mailto:a@b.c", "data:text/html,hi", "http://ho st/"}) {
        EXPECT_FALSE(platform::IsOpenableUrl(QString::fromLatin1(bad))) << bad;
    }
}
