// The maker's server, the proxy side, failure modes, the request log and the control paths.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/marketsim/SimClient.h"
#include "tools/marketsim/MarketSim.h"

namespace vemo {
namespace {

using simtest::Direct;
using simtest::Fetch;
using simtest::FetchOptions;
using simtest::RawConnection;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(sim.Start(0), 0);
        proxied.proxy = "127.0.0.1:" + std::to_string(sim.Port());
    }
    // A control request; its answer's status, or 0 when none came.
    int Post(const std::string& pathAndQuery, const std::string& body = "") {
        RawConnection connection(sim.Port());
        connection.Send("POST " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        const auto answer = connection.Read(2000);
        return answer ? answer->status : 0;
    }

    MarketSimulator sim;
    FetchOptions proxied;
};

TEST_F(ServerTest, MakerAnswersIniAndOffersTheDownload) {
    const std::string check = "/quorvane/vemo.php?Guid=noGuid&Ver=VEMO%202.0.4.3";
    auto result = Fetch("http://www.quorvane.com" + check, proxied);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "[VEMO]\r\ninfoVer=43\r\n");
    EXPECT_EQ(Fetch(Direct(sim.Port(), check)).body, "[VEMO]\r\ninfoVer=43\r\n");

    SimMakerAnswer notice;
    notice.infoVer = 44;
    notice.info = "新版本";
    notice.update = 1;
    sim.SetMakerAnswer(SimMakerScript::VersionCheck, notice);
    SimMakerAnswer update;
    update.infoVer = 44;
    update.dlurl = "http://www.quorvane.com/download/VEMO";
    sim.SetMakerAnswer(SimMakerScript::Update, update);
    EXPECT_EQ(Fetch("http://www.quorvane.com" + check, proxied).body,
              "[VEMO]\r\ninfoVer=44\r\ninfo=\xD0\xC2\xB0\xE6\xB1\xBE\r\nupdate=1\r\n");
    EXPECT_EQ(
        Fetch("http://www.quorvane.com/quorvane/VEMOUpdate.php?Ver=VEMO%202.0.4.3", proxied).body,
        "[VEMO]\r\ninfoVer=44\r\ndlurl=http://www.quorvane.com/download/VEMO\r\n");

    const std::string program(
        "\x7F"
        "ELF\0\x01\xFF binary",
        13);
    sim.SetDownload("/download/VEMO", program);
    result = Fetch("http://www.quorvane.com/download/VEMO", proxied);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, program);
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/download/VEMO")).body, program);
    // Another host may carry the program, as the answer's link may name any.
    EXPECT_EQ(Fetch("http://mirror.example/download/VEMO", proxied).body, program);

    EXPECT_EQ(Fetch("http://www.quorvane.com/download/other", proxied).status, 404);
    EXPECT_EQ(Fetch("http://www.quorvane.com/", proxied).status, 404);
    EXPECT_EQ(Fetch("http://mirror.example/other", proxied).status, 502);
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/nothing")).status, 404);

    RawConnection tunnel(sim.Port());
    tunnel.Send("CONNECT hq.sinajs.cn:443 HTTP/1.1\r\nHost: hq.sinajs.cn:443\r\n\r\n");
    const auto refused = tunnel.Read(2000);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, 501);
    EXPECT_EQ(sim.Requests().back().url, "hq.sinajs.cn:443");
}

TEST_F(ServerTest, ProxyCredentialsAreDemandedAndAccepted) {
    sim.SetProxyCredentials("alice", "s3cret:x");
    auto result = Fetch("http://hq.sinajs.cn/list=sh600000", proxied);
    EXPECT_EQ(result.status, 407);
    EXPECT_NE(result.headers.find("Proxy-Authenticate: Basic realm=\"marketsim\"\r\n"),
              std::string::npos);
    FetchOptions wrong = proxied;
    wrong.proxyUser = "alice";
    wrong.proxyPassword = "s3cret";
    EXPECT_EQ(Fetch("http://hq.sinajs.cn/list=sh600000", wrong).status, 407);
    FetchOptions right = proxied;
    right.proxyUser = "alice";
    right.proxyPassword = "s3cret:x";
    result = Fetch("http://hq.sinajs.cn/list=sh600000", right);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body.rfind("var hq_str_sh600000=\"", 0), 0u);
    // The log shows what the client sent.
    EXPECT_EQ(sim.Requests().back().Header("Proxy-Authorization"), "Basic YWxpY2U6czNjcmV0Ong=");
    // Direct requests do not pass through a proxy and are not asked.
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/list=sh600000")).status, 200);
    sim.SetProxyCredentials("", "");
    EXPECT_EQ(Fetch("http://hq.sinajs.cn/list=sh600000", proxied).status, 200);
}

TEST_F(ServerTest, FailureModesAndDelays) {
    SimBehaviour error;
    error.failure = SimFailure::HttpError;
    error.status = 503;
    error.body = "<html>busy</html>";
    sim.SetBehaviour(SimService::Sina, error);
    auto result = Fetch("http://hq.sinajs.cn/list=sh600000", proxied);
    EXPECT_EQ(result.status, 503);
    EXPECT_EQ(result.body, "<html>busy</html>");
    // Other services are not touched.
    EXPECT_EQ(Fetch("http://api.money.126.net/?0600000", proxied).status, 200);

    SimBehaviour close;
    close.failure = SimFailure::Close;
    sim.SetBehaviour(SimService::All, close);
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/?0600000")).code, CURLE_GOT_NOTHING);

    SimBehaviour hang;
    hang.failure = SimFailure::Hang;
    hang.count = 1;
    sim.SetBehaviour(SimService::Maker, hang);
    FetchOptions impatient = proxied;
    impatient.timeoutMs = 300;
    auto start = Clock::now();
    EXPECT_EQ(Fetch("http://www.quorvane.com/quorvane/vemo.php", impatient).code,
              CURLE_OPERATION_TIMEDOUT);
    EXPECT_GE(MsSince(start), 250);
    // The count ran out: the next request is answered again.
    EXPECT_EQ(Fetch("http://www.quorvane.com/quorvane/vemo.php", impatient).status, 200);

    SimBehaviour slow;
    slow.delayMs = 200;
    sim.SetBehaviour(SimService::Sina, slow);
    start = Clock::now();
    result = Fetch(Direct(sim.Port(), "/list=sh600000"));
    EXPECT_EQ(result.status, 200);
    EXPECT_GE(MsSince(start), 200);
}

TEST_F(ServerTest, TrickledAnswerComesWholeByteByByte) {
    sim.SetMoving(false);
    sim.SetTime(SimTime{});
    const auto plain = Fetch(Direct(sim.Port(), "/list=sh600000"));
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(Post("/_sim/mode?service=sina&trickle=60001"), 400);
    EXPECT_EQ(Post("/_sim/mode?service=sina&trickle=2&count=1"), 200);

    const auto start = Clock::now();
    const auto trickled = Fetch(Direct(sim.Port(), "/list=sh600000"));
    const long long took = MsSince(start);
    EXPECT_EQ(trickled.status, 200);
    EXPECT_EQ(trickled.body, plain.body);
    // Two milliseconds before every byte of the head and the body but the first.
    EXPECT_GE(took, static_cast<long long>(2 * (trickled.headers.size() + plain.body.size() - 1)));
    // The count ran out: the next answer comes at once.
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/list=sh600000")).body, plain.body);
}

TEST_F(ServerTest, StopEndsHeldAndDelayedConnectionsPromptly) {
    SimBehaviour hang;
    hang.failure = SimFailure::Hang;
    sim.SetBehaviour(SimService::Sina, hang);
    SimBehaviour slow;
    slow.delayMs = 60'000;
    sim.SetBehaviour(SimService::NetEase, slow);
    RawConnection held(sim.Port());
    RawConnection delayed(sim.Port());
    ASSERT_TRUE(held.Send("GET /list=sh600000 HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(delayed.Send("GET /?0600000 HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(sim.WaitForRequests(2, std::chrono::seconds(5)));
    EXPECT_FALSE(held.ClosedWithin(100));
    const auto start = Clock::now();
    sim.Stop();
    EXPECT_LT(MsSince(start), 1500);
    EXPECT_TRUE(held.ClosedWithin(1000));
    EXPECT_TRUE(delayed.ClosedWithin(1000));
    EXPECT_EQ(sim.Port(), 0);
}

TEST_F(ServerTest, LogKeepsUrlsAndExactHeaderBytesInOrder) {
    RawConnection connection(sim.Port());
    const std::string first =
        "GET http://hq.sinajs.cn/list=sh600000,sz000001 HTTP/1.1\r\n"
        "Host: hq.sinajs.cn\r\n"
        "Accept: */*\r\n"
        "Accept-Language: zh-cn\r\n"
        "X-Odd:  two  blanks \t\r\n"
        "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1;)\r\n\r\n";
    const std::string second =
        "GET /quorvane/vemo.php?Guid=noGuid&Ver=VEMO 2.0.4.3 HTTP/1.1\r\n"
        "host: 127.0.0.1\r\n"
        "X-Gbk: \xC6\xD6\r\n\r\n";
    ASSERT_TRUE(connection.Send(first + second));
    ASSERT_TRUE(connection.Read(2000).has_value());
    const auto answer = connection.Read(2000);  // keep-alive: both on one connection
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->body, "[VEMO]\r\ninfoVer=43\r\n");
    Fetch(Direct(sim.Port(), "/_sim/count"));  // control requests stay out of the log

    const auto log = sim.Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].url, "http://hq.sinajs.cn/list=sh600000,sz000001");
    EXPECT_TRUE(log[0].viaProxy);
    EXPECT_EQ(log[0].head, first);
    ASSERT_EQ(log[0].headerLines.size(), 5u);
    EXPECT_EQ(log[0].headerLines[3], "X-Odd:  two  blanks \t");
    EXPECT_EQ(log[0].headerLines[4],
              "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1;)");
    EXPECT_EQ(log[0].Header("x-odd"), "two  blanks");
    EXPECT_EQ(log[1].url, "http://127.0.0.1/quorvane/vemo.php?Guid=noGuid&Ver=VEMO 2.0.4.3");
    EXPECT_EQ(log[1].target, "/quorvane/vemo.php?Guid=noGuid&Ver=VEMO 2.0.4.3");
    EXPECT_FALSE(log[1].viaProxy);
    EXPECT_EQ(log[1].headerLines[1], "X-Gbk: \xC6\xD6");

    // The same through the control paths.
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/_sim/request?index=0")).body, first);
    const std::string listing = Fetch(Direct(sim.Port(), "/_sim/requests")).body;
    EXPECT_EQ(listing.rfind("GET http://hq.sinajs.cn/list=sh600000,sz000001\nHost: hq.sinajs.cn\n"
                            "Accept: */*\n",
                            0),
              0u);
    EXPECT_NE(listing.find("\n\nGET http://127.0.0.1/quorvane/vemo.php?Guid=noGuid&Ver=VEMO "
                           "2.0.4.3\nhost: 127.0.0.1\nX-Gbk: \xC6\xD6\n\n"),
              std::string::npos);
    sim.ClearRequests();
    EXPECT_EQ(sim.RequestCount(), 0u);
}

TEST_F(ServerTest, OversizeAndMalformedRequestsAreRefused) {
    {
        RawConnection connection(sim.Port());
        connection.Send("GET /list=sh600000 HTTP/1.1\r\nX-Big: " + std::string(20000, 'a') +
                        "\r\n\r\n");
        const auto answer = connection.Read(2000);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 431);
        EXPECT_TRUE(connection.ClosedWithin(3000));
    }
    {
        RawConnection connection(sim.Port());
        connection.Send("GET /list=sh600000 HTTP/1.1\r\n" + std::string(20000, 'b'));
        const auto answer = connection.Read(2000);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 431);
    }
    const char* malformed[] = {
        "GET\r\n\r\n",
        "GET /list=sh600000 HTTP/2.0\r\n\r\n",
        "GET /list=sh600000 HTTP/1.1\r\nNo colon here\r\n\r\n",
        "GET ftp://hq.sinajs.cn/list=sh600000 HTTP/1.1\r\n\r\n",
        "POST /_sim/clear HTTP/1.1\r\nContent-Length: x\r\n\r\n",
    };
    for (const char* request : malformed) {
        RawConnection connection(sim.Port());
        connection.Send(request);
        const auto answer = connection.Read(2000);
        ASSERT_TRUE(answer.has_value()) << request;
        EXPECT_EQ(answer->status, 400) << request;
    }
    EXPECT_EQ(sim.RequestCount(), 0u);
}

TEST_F(ServerTest, ControlPathsChangeTheSimulator) {
    auto post = [&](const std::string& pathAndQuery, const std::string& body = "") {
        return Post(pathAndQuery, body);
    };
    EXPECT_EQ(post("/_sim/time?at=2024-05-17+10:30:00"), 200);
    EXPECT_EQ(post("/_sim/time?at=2024-02-30+10:30:00"), 400);
    EXPECT_EQ(post("/_sim/mode?service=sina&failure=error&status=502", "down"), 200);
    auto result = Fetch(Direct(sim.Port(), "/list=sh600000"));
    EXPECT_EQ(result.status, 502);
    EXPECT_EQ(result.body, "down");
    EXPECT_EQ(post("/_sim/mode?service=sina&failure=none"), 200);
    EXPECT_TRUE(Fetch(Direct(sim.Port(), "/list=sh600000"))
                    .body.ends_with(",2024-05-17,10:30:00,00,\";\n"));
    EXPECT_EQ(post("/_sim/sina-form?form=old"), 200);
    EXPECT_EQ(post("/_sim/empty?symbol=sz000001"), 200);
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/list=sz000001,sh600000")).body.substr(0, 25),
              "var hq_str_sz000001=\"\";\nv");
    EXPECT_TRUE(Fetch(Direct(sim.Port(), "/list=sh600000")).body.ends_with(",10:30:00\";\n"));
    // At the upper limit nobody asks: the ask price is 0.
    EXPECT_EQ(post("/_sim/quote?symbol=sh600000&name=%E6%B5%8B&prevclose=10&open=10&price=11&"
                   "high=11&low=9.9&volume=100&amount=1000"),
              200);
    EXPECT_EQ(
        Fetch(Direct(sim.Port(), "/list=sh600000"))
            .body.rfind(
                "var hq_str_sh600000=\"\xB2\xE2,10.00,10.00,11.00,11.00,9.90,11.00,0.00,100,1000,",
                0),
        0u);
    EXPECT_EQ(post("/_sim/maker?infoVer=44&info=%E6%B5%8B"), 200);
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/quorvane/vemo.php")).body,
              "[VEMO]\r\ninfoVer=44\r\ninfo=\xB2\xE2\r\n");
    EXPECT_EQ(post("/_sim/download?path=/client/VEMO.new", "bytes"), 200);
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/client/VEMO.new")).body, "bytes");
    EXPECT_EQ(post("/_sim/proxy-auth?user=u&password=p"), 200);
    EXPECT_EQ(Fetch("http://hq.sinajs.cn/list=sh600000", proxied).status, 407);
    EXPECT_EQ(post("/_sim/mode?failure=sometimes"), 400);
    EXPECT_EQ(post("/_sim/nothing"), 404);
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/_sim/mode?failure=hang")).status, 405);

    EXPECT_EQ(post("/_sim/reset"), 200);
    result = Fetch(Direct(sim.Port(), "/list=sz000001"));
    EXPECT_NE(result.body, "var hq_str_sz000001=\"\";\n");
    EXPECT_EQ(Fetch(Direct(sim.Port(), "/quorvane/vemo.php")).body, "[VEMO]\r\ninfoVer=43\r\n");
    EXPECT_EQ(Fetch("http://hq.sinajs.cn/list=sh600000", proxied).status, 200);

    // Through a service host the control paths are not there.
    EXPECT_EQ(Fetch("http://hq.sinajs.cn/_sim/reset", proxied).status, 404);
    EXPECT_EQ(Fetch("http://www.quorvane.com/_sim/count", proxied).status, 404);
}

}  // namespace
}  // namespace vemo
