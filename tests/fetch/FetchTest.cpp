#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quotes/QuoteFetch.h"
#include "quotes/QuoteUrl.h"
#include "tools/marketsim/MarketSim.h"

namespace vemo {
namespace {

// Keeps a proxy setting of the machine out of the tests and restores it afterwards.
class ScopedEnvironment {
  public:
    ScopedEnvironment() {
        for (const char* name : Names) {
            const char* value = std::getenv(name);
            saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (std::size_t i = 0; i < std::size(Names); ++i) {
            if (saved_[i]) {
                setenv(Names[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(Names[i]);
            }
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    static constexpr const char* Names[] = {"http_proxy", "HTTP_PROXY", "no_proxy",
                                            "NO_PROXY",   "all_proxy",  "ALL_PROXY"};
    std::vector<std::optional<std::string>> saved_;
};

class FetchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(sim.Start(0), 0);
        sim.SetMoving(false);
        settings = DefaultTickerSettings();
        options.connectTimeoutSeconds = 5;
        options.stallTimeoutSeconds = 5;
    }

    std::string Local(const std::string& pathAndQuery) const {
        return "http://127.0.0.1:" + std::to_string(sim.Port()) + pathAndQuery;
    }

    void UseProxy(const char* user = "", const char* password = "") {
        settings.proxyMode = user[0] != '\0' ? 3 : 1;
        std::snprintf(settings.proxyServer, sizeof settings.proxyServer, "127.0.0.1:%u",
                      static_cast<unsigned>(sim.Port()));
        std::snprintf(settings.proxyUser, sizeof settings.proxyUser, "%s", user);
        std::snprintf(settings.proxyPassword, sizeof settings.proxyPassword, "%s", password);
    }

    // The request's header lines without those the transport adds of its own.
    static std::vector<std::string> BlockHeaders(const SimRequest& request) {
        std::vector<std::string> lines;
        for (const std::string& line : request.headerLines) {
            if (line.starts_with("Host:") || line.starts_with("Proxy-Connection:") ||
                line.starts_with("Connection:") || line.starts_with("Proxy-Authorization:")) {
                continue;
            }
            lines.push_back(line);
        }
        return lines;
    }

    ScopedEnvironment environment;
    MarketSimulator sim;
    TickerSettings settings{};
    FetchOptions options;
    std::string quoteUrl;
};

TEST_F(FetchTest, SinaDirectSendsTheHeaderBlockAndTheReferer) {
    quoteUrl = Local("/list=sh600000,sz000001,sh000001");
    QuoteBatch batch;
    ASSERT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options), FetchOk);
    ASSERT_EQ(batch.count, 3);
    EXPECT_STREQ(batch.records[0]->code, "600000");
    EXPECT_STREQ(batch.records[1]->code, "000001");
    EXPECT_STREQ(batch.records[2]->code, "1A0001");
    EXPECT_GT(batch.records[0]->price, 0.0f);
    EXPECT_EQ(std::strlen(batch.dataTime), 19u);

    const std::vector<SimRequest> requests = sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/list=sh600000,sz000001,sh000001");
    EXPECT_EQ(BlockHeaders(requests[0]),
              (std::vector<std::string>{
                  "Accept: */*", "Accept-Language: zh-cn", "Accept-Encoding: gzip, deflate",
                  "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1;)",
                  "Referer: http://finance.sina.com.cn/"}));
}

TEST_F(FetchTest, NetEaseCarriesTheBlockUnchanged) {
    quoteUrl = Local("/?0600000;1399001");
    QuoteBatch batch;
    ASSERT_EQ(FetchNetEaseQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options), FetchOk);
    ASSERT_EQ(batch.count, 2);
    EXPECT_STREQ(batch.records[0]->code, "600000");
    EXPECT_STREQ(batch.records[1]->code, "399001");
    const std::vector<SimRequest> requests = sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(BlockHeaders(requests[0]),
              (std::vector<std::string>{
                  "Accept: */*", "Accept-Language: zh-cn", "Accept-Encoding: gzip, deflate",
                  "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1;)"}));
}

TEST_F(FetchTest, ExplicitProxyWithAndWithoutCredentials) {
    std::strcpy(settings.codeList, ",600000,300750");
    BuildQuoteUrl(settings, quoteUrl);
    UseProxy();
    QuoteBatch plain;
    ASSERT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, plain, options), FetchOk);
    EXPECT_EQ(plain.count, 2);
    SimRequest request = sim.Requests().back();
    EXPECT_TRUE(request.viaProxy);
    EXPECT_EQ(request.url, "http://hq.sinajs.cn/list=sh600000,sz300750");
    EXPECT_EQ(request.Header("Proxy-Authorization"), "");

    sim.SetProxyCredentials("trader", "s3cret");
    QuoteBatch refused;
    // A 407 page is an answer like any other: no quotes, but no failure either.
    EXPECT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, refused, options), FetchOk);
    EXPECT_EQ(refused.count, 0);

    UseProxy("trader", "s3cret");
    QuoteBatch accepted;
    ASSERT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, accepted, options), FetchOk);
    EXPECT_EQ(accepted.count, 2);
    EXPECT_EQ(sim.Requests().back().Header("Proxy-Authorization"), "Basic dHJhZGVyOnMzY3JldA==");
}

TEST_F(FetchTest, OtherModesUseTheEnvironmentsProxy) {
    std::strcpy(settings.codeList, ",1A0001,399001");
    settings.provider = ProviderNetEase;
    BuildQuoteUrl(settings, quoteUrl);
    const std::string proxy = "http://127.0.0.1:" + std::to_string(sim.Port()) + "/";
    for (const char* variable : {"http_proxy", "HTTP_PROXY"}) {
        for (const int mode : {0, 4}) {
            setenv(variable, proxy.c_str(), 1);
            settings.proxyMode = mode;
            QuoteBatch batch;
            ASSERT_EQ(FetchNetEaseQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options),
                      FetchOk)
                << variable << " mode " << mode;
            EXPECT_EQ(batch.count, 2);
            EXPECT_STREQ(batch.records[0]->code, "1A0001");
            EXPECT_EQ(sim.Requests().back().url, "http://api.money.126.net/?0000001;1399001");
            unsetenv(variable);
        }
    }
    EXPECT_EQ(sim.RequestCount(), 4u);
}

TEST_F(FetchTest, EveryFetchReachesTheServer) {
    quoteUrl = Local("/list=sh600000");
    for (int i = 0; i < 2; ++i) {
        QuoteBatch batch;
        ASSERT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options),
                  FetchOk);
    }
    EXPECT_EQ(sim.RequestCount(), 2u);
}

TEST_F(FetchTest, HttpErrorPageIsParsedLikeAnyAnswer) {
    SimBehaviour behaviour;
    behaviour.failure = SimFailure::HttpError;
    behaviour.status = 403;
    behaviour.body = "Kinsoku jikou desu!";
    sim.SetBehaviour(SimService::All, behaviour);
    quoteUrl = Local("/list=sh600000");
    QuoteBatch batch;
    EXPECT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options), FetchOk);
    EXPECT_EQ(batch.count, 0);
}

TEST_F(FetchTest, ClosedPortFails) {
    const std::uint16_t port = sim.Port();
    sim.Stop();
    quoteUrl = "http://127.0.0.1:" + std::to_string(port) + "/list=sh600000";
    QuoteBatch closed;
    EXPECT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, closed, options),
              FetchFailed);
    EXPECT_EQ(closed.count, 0);
    EXPECT_EQ(closed.records[0], nullptr);
}

TEST_F(FetchTest, ConnectionClosedWithoutAnswerFails) {
    SimBehaviour behaviour;
    behaviour.failure = SimFailure::Close;
    sim.SetBehaviour(SimService::All, behaviour);
    quoteUrl = Local("/?0600000");
    QuoteBatch batch;
    EXPECT_EQ(FetchNetEaseQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options),
              FetchFailed);
    EXPECT_EQ(batch.count, 0);
}

TEST_F(FetchTest, ServerThatNeverAnswersFailsAfterTheStallLimit) {
    SimBehaviour behaviour;
    behaviour.failure = SimFailure::Hang;
    sim.SetBehaviour(SimService::All, behaviour);
    quoteUrl = Local("/list=sh600000");
    options.stallTimeoutSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    QuoteBatch batch;
    EXPECT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options),
              FetchFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(FetchTest, CancelEndsAHangingTransferPromptly) {
    SimBehaviour behaviour;
    behaviour.failure = SimFailure::Hang;
    sim.SetBehaviour(SimService::All, behaviour);
    quoteUrl = Local("/list=sh600000");
    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    options.stallTimeoutSeconds = 30;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    QuoteBatch batch;
    EXPECT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options),
              FetchFailed);
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(FetchTest, UnusableUrlSendsNothing) {
    for (const char* url : {"", "list=sh600000", "http:///list=x", "ftp://127.0.0.1/x"}) {
        quoteUrl = url;
        QuoteBatch batch;
        EXPECT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options),
                  FetchBadUrl)
            << url;
    }
    EXPECT_EQ(sim.RequestCount(), 0u);
}

TEST_F(FetchTest, AnswerBeyondTheSizeLimitFails) {
    quoteUrl = Local("/list=sh600000");
    options.maxResponseBytes = 1024;
    for (const std::size_t size : {std::size_t{1024}, std::size_t{1025}, std::size_t{4096}}) {
        SCOPED_TRACE(size);
        SimBehaviour behaviour;
        behaviour.failure = SimFailure::HttpError;
        behaviour.status = 200;
        behaviour.body = std::string(size, 'x');
        sim.SetBehaviour(SimService::All, behaviour);
        QuoteBatch batch;
        EXPECT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options),
                  size <= options.maxResponseBytes ? FetchOk : FetchFailed);
    }
}

TEST_F(FetchTest, AnswerThatTricklesFailsAtTheDeadline) {
    quoteUrl = Local("/list=sh600000");
    options.stallTimeoutSeconds = 30;
    options.deadlineSeconds = 3;

    // An answer that trickles but ends within the deadline is read whole.
    SimBehaviour quick;
    quick.trickleMs = 1;
    sim.SetBehaviour(SimService::All, quick);
    QuoteBatch whole;
    ASSERT_EQ(FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, whole, options), FetchOk);
    EXPECT_EQ(whole.count, 1);
    EXPECT_EQ(std::strlen(whole.dataTime), 19u);

    // Ten bytes a second: the answer would take more than a minute.
    SimBehaviour slow;
    slow.trickleMs = 100;
    sim.SetBehaviour(SimService::All, slow);
    // Cancels the transfer should the deadline not hold, so that a broken build fails quickly.
    std::atomic<bool> cancel{false};
    std::atomic<bool> ended{false};
    options.cancel = &cancel;
    std::thread watchdog([&] {
        for (int i = 0; i < 400 && !ended; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    QuoteBatch batch;
    const int result = FetchSinaQuotes(settings, quoteUrl, QuoteRequestHeaders, batch, options);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ended = true;
    watchdog.join();
    EXPECT_EQ(result, FetchFailed);
    EXPECT_EQ(batch.count, 0);
    EXPECT_GE(elapsed, std::chrono::milliseconds(2900));
    EXPECT_LT(elapsed, std::chrono::seconds(15));
}

}  // namespace
}  // namespace vemo
