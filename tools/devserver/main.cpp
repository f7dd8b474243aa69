// vantiro-devserver: the reference service for the demo, the end-to-end tests and the
// benchmarks. See ServerOptions::usage() for the command line.

#include "Accounts.h"
#include "PublishedFiles.h"
#include "ReportGenerator.h"
#include "RequestLog.h"
#include "ServerOptions.h"
#include "SessionTable.h"
#include "ViewerService.h"
#include "Windows1252.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <pthread.h>
#include <thread>

namespace {

constexpr const char *viewerPath = "/desktop/viewerv0.php";
constexpr const char *viewerPattern = R"(/desktop/viewerv0\.php)";

int fail(const std::string &message, int code = 1) {
    std::cerr << "vantiro-devserver: " << message << std::endl;
    return code;
}

Accounts loadAccounts(const ServerOptions &options) {
    Accounts accounts;
    if (!options.accountsFile.empty())
        accounts.merge(Accounts::load(options.accountsFile));
    for (const std::string &entry : options.accounts) {
        try {
            accounts.add(Accounts::parseEntry(entry));
        } catch (const AccountsError &e) {
            throw AccountsError(std::string("--account: ") + e.what());
        }
    }
    if (options.accountsFile.empty() && options.accounts.empty())
        accounts.add(Account{"demo", "demo", std::nullopt});
    return accounts;
}

// Hands a body to the wire through a content provider: the length is declared in full, and
// with `cut` only the first half is written before the connection is dropped. A provider's
// body is never compressed, so the declared length is the length on the wire whatever
// encodings the client accepts.
void setBody(httplib::Response &res, std::string content, const std::string &type, bool cut) {
    auto body = std::make_shared<std::string>(std::move(content));
    const size_t sent = cut ? body->size() / 2 : body->size();
    res.set_content_provider(
        body->size(), type, [body, sent](size_t offset, size_t, httplib::DataSink &sink) {
            if (offset < sent && !sink.write(body->data() + offset, sent - offset))
                return false;
            return sent == body->size();
        });
}

} // namespace

int main(int argc, char **argv) {
    ServerOptions options;
    try {
        options = ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const OptionsError &e) {
        return fail(e.what(), 2);
    }
    if (options.help) {
        std::cout << ServerOptions::usage();
        return 0;
    }

    Accounts accounts;
    std::optional<ReportGenerator::LargeReport> large;
    try {
        accounts = loadAccounts(options);
        if (!options.largeAccount.empty()) {
            const std::optional<std::string> name = Windows1252::fromUtf8(options.largeAccount);
            if (!name || !accounts.find(*name))
                return fail("--large-account: no account \"" + options.largeAccount + "\"", 2);
            large = ReportGenerator::LargeReport{*name, options.largeSites, options.largeRows};
        }
    } catch (const AccountsError &e) {
        return fail(e.what(), 2);
    }
    if (!options.updateDir.empty() && !std::filesystem::is_directory(options.updateDir))
        return fail("--update-dir: \"" + options.updateDir + "\" is not a folder", 2);

    std::unique_ptr<RequestLog> log;
    try {
        log = std::make_unique<RequestLog>(std::cerr, options.logFile);
    } catch (const std::runtime_error &e) {
        return fail(e.what(), 2);
    }

    // Termination signals are taken by a thread of their own, which stops the server; every
    // other thread, the server's pool included, inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    SessionTable sessions(std::chrono::seconds(options.sessionIdleSeconds));
    ReportGenerator reports(large);
    if (options.historyDemo)
        reports.setHistoryDemo([] { return static_cast<long long>(std::time(nullptr)); });
    if (options.silentFrom)
        reports.setFirstSiteSilentFrom(*options.silentFrom);
    const ViewerService viewer(accounts, sessions, reports);
    const PublishedFiles updates(options.updateDir);

    httplib::Server server;
    server.set_payload_max_length(1 << 20);

    if (options.delayMs > 0) {
        server.set_pre_routing_handler([&](const httplib::Request &, httplib::Response &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }

    // Every body goes out through here; a forced 204 or 304 carries none.
    const bool forcedNoBody = options.status == 204 || options.status == 304;
    const auto reply = [&](httplib::Response &res, std::string body, const std::string &type) {
        if (!forcedNoBody)
            setBody(res, std::move(body), type, options.cutBodies);
    };

    server.Post(viewerPattern, [&](const httplib::Request &req, httplib::Response &res) {
        reply(res, viewer.post(req.body), "text/xml");
    });
    const httplib::Server::Handler wrongMethod = [&](const httplib::Request &,
                                                     httplib::Response &res) {
        reply(res, viewer.wrongMethod(), "text/xml");
    };
    server.Get(viewerPattern, wrongMethod);
    server.Put(viewerPattern, wrongMethod);
    server.Patch(viewerPattern, wrongMethod);
    server.Delete(viewerPattern, wrongMethod);

    server.Get(R"(/desktop/([^/]+))", [&](const httplib::Request &req, httplib::Response &res) {
        const std::string name = req.matches[1];
        if (std::optional<std::string> content = updates.read(name)) {
            reply(res, std::move(*content), PublishedFiles::contentType(name));
        } else {
            res.status = 404;
            reply(res, "Not Found\n", "text/plain");
        }
    });
    server.Get(".*", [&](const httplib::Request &, httplib::Response &res) {
        res.status = 404;
        reply(res, "Not Found\n", "text/plain");
    });

    server.set_exception_handler(
        [&](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
            res.status = 500;
            reply(res, "Internal Server Error\n", "text/plain");
        });

    // Runs once the response is complete, just before it is written.
    if (options.status != 0) {
        server.set_post_routing_handler(
            [&](const httplib::Request &, httplib::Response &res) { res.status = options.status; });
    }

    server.set_logger([&](const httplib::Request &req, const httplib::Response &res) {
        ViewerService::LogFields fields{"-", {}};
        if (req.method == "POST" && req.path == viewerPath)
            fields = ViewerService::describe(req.body);
        log->write(req.method, req.path, fields.action, fields.account, res.status);
    });

    // An idle kept-alive connection holds a worker until this runs out, and stop() waits for
    // the workers: keep it short so that the service ends promptly.
    server.set_keep_alive_timeout(1);

    int port = options.port;
    if (port == 0)
        port = server.bind_to_any_port(options.host);
    else if (!server.bind_to_port(options.host, port))
        port = -1;
    if (port < 0)
        return fail("cannot listen on " + options.host + ":" + std::to_string(options.port));
    const bool ipv6 = options.host.find(':') != std::string::npos;
    std::cout << "listening on " << (ipv6 ? "[" + options.host + "]" : options.host) << ':' << port
              << std::endl;

    std::promise<void> listenEnded;
    std::shared_future<void> ended = listenEnded.get_future().share();
    std::thread signalWaiter([&server, &stopSignals, ended] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // stop() does nothing until the server has started listening; keep asking.
        do {
            server.stop();
        } while (ended.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    });

    const bool clean = server.listen_after_bind();
    listenEnded.set_value();
    pthread_kill(signalWaiter.native_handle(), SIGTERM); // wakes the waiter if no signal came
    signalWaiter.join();
    std::cerr << "vantiro-devserver: stopped" << std::endl;
    return clean ? 0 : 1;
}
