// The reference service's request handling (the library behind vantiro-devserver). The input
// is a request: its first line "METHOD PATH", the rest its body. "SESSION" in the body stands
// for the identifier of a live session and "EXPIRED" for that of an expired one. The body goes
// to the viewer address as a POST, the path to the update folder as GET /desktop/<name>
// would, both to the request log; the body is also read as an accounts file and as command
// line arguments (one a line). Properties: every response is a well-formed document of the
// protocol's shape, success only for a request that deserves it; a log line is one line of
// printable text; only the regular files directly in the update folder are served; accounts
// and options that are accepted are usable.

#include "Accounts.h"
#include "FormBody.h"
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "PublishedFiles.h"
#include "ReportGenerator.h"
#include "RequestLog.h"
#include "ServerOptions.h"
#include "SessionTable.h"
#include "ViewerService.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// checkResponse compares a response's first bytes with this exactly, so a change of case, quotes
// or spacing in the service's declaration fails the run.
constexpr std::string_view declaration = R"(<?xml version="1.0" encoding="windows-1252"?>)";
constexpr std::string_view viewerPath = "/desktop/viewerv0.php";
// checkUpdateFile compares these bytes with what is served, so a text-mode read that turned "\r\n"
// into "\n" would show up.
const std::string updateInfo = "#version=0.1.05020102\r\n#url=http://h/desktop/vantiro-viewer\r\n";
const std::string updateProgram = "program bytes";

QString show(std::string_view text) {
    return fuzzShow(QByteArray(text.data(), qsizetype(text.size())), 400);
}

// The search resumes after the inserted text, so a value that itself contains the placeholder is
// not replaced again. The placeholder must not be empty: an empty one is found at each position
// and the loop would not end.
std::string replaced(std::string text, std::string_view placeholder, const std::string &by) {
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + by.size()))
        text.replace(at, placeholder.size(), by);
    return text;
}

// Only ASCII control characters and DEL are refused. Bytes from 0x80 up pass, so UTF-8 text counts
// as printable; the cast keeps them from comparing as negative numbers where char is signed. The
// empty text passes.
bool isPrintable(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// The empty text passes too, so a caller that needs an identifier checks the length as well.
bool isLowerHex(std::string_view text) {
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The text of an element that holds text only, or nothing.
std::optional<std::string> textOnly(pugi::xml_node element) {
    // At most one child is let through, and it must be plain text: a CDATA section, an element or
    // a second text node gives nothing. An empty element and a null node both give the empty text,
    // so a caller that needs the element to exist must test for that itself.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() != pugi::node_pcdata || child != element.first_child() ||
            child.next_sibling())
            return std::nullopt;
    return std::string(element.child_value());
}

struct Request {
    std::string method;
    std::string path;
    std::string body;
};

// Splits at the first newline and, within the first line, at the first blank. "GET /a b\nx=1"
// gives method "GET", path "/a b" and body "x=1"; a '\r' before the newline stays in the line.
Request requestOf(std::string_view input) {
    const size_t lineEnd = input.find('\n');
    const std::string_view line = input.substr(0, lineEnd);
    const size_t blank = line.find(' ');
    Request request;
    request.method = std::string(line.substr(0, blank));
    // Without a blank the whole line is the method. The test is needed because npos + 1 wraps to
    // 0, which would make the whole line the path as well.
    request.path =
        blank == std::string_view::npos ? std::string() : std::string(line.substr(blank + 1));
    request.body =
        lineEnd == std::string_view::npos ? std::string() : std::string(input.substr(lineEnd + 1));
    return request;
}

// The service as main() builds it, with a clock the target moves and two sessions of "demo":
// one expired, one live.
class Service {
public:
    // The session table reads the time through a lambda that holds this, so a Service must stay
    // where it was built; copying or moving it would leave the clock pointing at the old object.
    Service()
        : m_sessions(1800s, [this] { return m_now; }) {
        m_expired = m_sessions.open("demo");
        // The step equals the idle limit given to m_sessions, which uses up the first session's
        // time. The second is opened after the step and has its full 1800 seconds, as the clock
        // does not move again.
        m_now += 1800s;
        m_live = m_sessions.open("demo");
    }

    const std::string &live() const { return m_live; }
    const std::string &expired() const { return m_expired; }
    SessionTable &sessions() { return m_sessions; }
    const ViewerService &viewer() const { return m_viewer; }

    // One table shared by all inputs. The viewer is built on it and checkResponse asks the same
    // table whether a login was deserved.
    static const Accounts &accounts() {
        static const Accounts known = [] {
            Accounts accounts;
            accounts.add(Account{"demo", "demo", std::nullopt});
            // The name holds the single byte 0xFC, which is not valid UTF-8, and the password
            // holds characters with a meaning in form bodies, so both have to be encoded and
            // decoded correctly to log in.
            accounts.add(Account{"J\xFCrgen", "p&ss=1 2+%", 3});
            accounts.add(Account{"empty", "empty", 0});
            return accounts;
        }();
        return known;
    }

private:
    // Members are built in the order declared: the clock must precede the table that reads it, and
    // the table and the report generator must precede the viewer that is given them.
    std::chrono::steady_clock::time_point m_now{};
    SessionTable m_sessions;
    ReportGenerator m_reports;
    ViewerService m_viewer{accounts(), m_sessions, m_reports};
    std::string m_expired;
    std::string m_live;
};

struct Header {
    std::string action, eid, msg, sessionId, sites;
};

// The header of a response document; the document must have the protocol's shape.
Header checkedHeader(const pugi::xml_document &document, const std::string &response) {
    const auto shown = [&] { return show(response); };
    const pugi::xml_node root = document.document_element();
    // The parser's default options drop the XML declaration and comments, so a sibling after the
    // root would be real further content.
    fuzzRequire(std::string_view(root.name()) == "response" && !root.next_sibling(),
                "a response has the one document element \"response\"", shown);
    const pugi::xml_node header = root.first_child();
    fuzzRequire(std::string_view(header.name()) == "header", "a response starts with its header",
                shown);
    Header fields;
    std::string *const texts[] = {&fields.action, &fields.eid, &fields.msg, &fields.sessionId,
                                  &fields.sites};
    const char *const names[] = {"action", "eid", "msg", "sessionid", "sites"};
    pugi::xml_node field = header.first_child();
    // Names and targets are walked in step. When the header is too short, field becomes a null
    // node whose name is empty, so the name check fails instead of the loop running off the end.
    // Afterwards field is whatever follows the fifth element.
    for (int i = 0; i < 5; ++i, field = field.next_sibling()) {
        fuzzRequire(std::string_view(field.name()) == names[i],
                    "the header holds action, eid, msg, sessionid and sites in order", shown);
        const std::optional<std::string> text = textOnly(field);
        fuzzRequire(text.has_value(), "a header field holds text only", shown);
        *texts[i] = *text;
    }
    fuzzRequire(!field, "the header holds nothing else", shown);
    fuzzRequire(fields.action.size() <= 40 && isPrintable(fields.action),
                "the action echoed is printable and short", shown);
    return fields;
}

void checkReportBody(pugi::xml_node body, const Header &header, const std::string &response) {
    const auto shown = [&] { return show(response); };
    size_t sites = 0;
    // Counts the sites while checking them, for the comparison with the header at the end. An
    // empty body passes if the header says "0".
    for (pugi::xml_node site = body.first_child(); site; site = site.next_sibling(), ++sites) {
        fuzzRequire(std::string_view(site.name()) == "site", "the body holds sites", shown);
        const std::optional<std::string> name = textOnly(site.child("name"));
        fuzzRequire(
            name && name->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789-._~+%") == std::string::npos,
            "a site name is sent encoded", shown);
        int rows = 0;
        for (pugi::xml_node row = site.child("row"); row; row = row.next_sibling("row"), ++rows)
            for (const char *counter : {"val1", "val2", "val3", "val4"}) {
                const std::optional<std::string> value = textOnly(row.child(counter));
                // The emptiness test also catches a missing counter, since textOnly gives the
                // empty text for a null node.
                fuzzRequire(value && !value->empty() &&
                                value->find_first_not_of("0123456789") == std::string::npos,
                            "a counter is a number", shown);
            }
        fuzzRequire(rows > 0, "a site has rows", shown);
    }
    fuzzRequire(header.sites == std::to_string(sites), "the header counts the sites", shown);
}

// A response of the viewer address to request body `body` (placeholders replaced).
void checkResponse(const std::string &response, const std::string &body, Service &service) {
    const auto shown = [&] { return show(body) + QStringLiteral(" answered ") + show(response); };
    fuzzRequire(response.starts_with(declaration), "a response declares windows-1252", shown);
    pugi::xml_document document;
    // Latin-1 gives each byte a character, so decoding cannot fail. It differs from windows-1252
    // only in 0x80 to 0x9F, and no check here depends on which characters those are.
    const pugi::xml_parse_result parsed = document.load_buffer(
        response.data(), response.size(), pugi::parse_default, pugi::encoding_latin1);
    fuzzRequire(bool(parsed), "a response is well-formed XML", shown);
    const Header header = checkedHeader(document, response);
    const pugi::xml_node reportBody = document.document_element().child("body");

    // An eid of "0" means success, "1" to "6" a failure. Failures return before the request body
    // is parsed, since an unreadable body may be the very reason for one.
    if (header.eid != "0") {
        fuzzRequire(header.eid.size() == 1 && header.eid[0] >= '1' && header.eid[0] <= '6',
                    "a failure has a known eid", shown);
        fuzzRequire(!header.msg.empty() && header.sessionId.empty() && header.sites == "0" &&
                        !reportBody,
                    "a failure says why and carries nothing else", shown);
        return;
    }
    fuzzRequire(header.msg.empty(), "a success has no message", shown);
    const FormBody form = FormBody::parse(body); // a success has a readable body
    if (header.action == "login") {
        fuzzRequire(Service::accounts().authenticate(form.required("ac"), form.required("pw")) !=
                        nullptr,
                    "only an account's name and password log in", shown);
        // The length is checked beside isLowerHex, which accepts an empty text. Comparing with the
        // live session shows that a login does not hand out an identifier already in use.
        fuzzRequire(header.sessionId.size() == 32 && isLowerHex(header.sessionId) &&
                        header.sessionId != service.live() && header.sites == "0" && !reportBody,
                    "a login gives a new session identifier and no report", shown);
    } else if (header.action == "summary") {
        // The session is taken from the request and compared with the live one, so a report given
        // for the expired or an invented identifier fails here.
        fuzzRequire(form.required("vtSession") == service.live() &&
                        header.sessionId == service.live(),
                    "only the live session gets a report", shown);
        fuzzRequire(bool(reportBody), "a report has a body", shown);
        checkReportBody(reportBody, header, response);
    } else {
        fuzzRequire(header.action == "logout", "a success is a login, a report or a logout", shown);
        fuzzRequire(form.required("vtSession") == service.live() && header.sessionId.empty() &&
                        !reportBody,
                    "only the live session logs out", shown);
        // The service has already closed the session, so closing it a second time must find
        // nothing. Any other status means the logout was only claimed.
        fuzzRequire(service.sessions().close(service.live()) == SessionTable::Status::Unknown,
                    "a session logged out is gone", shown);
    }
}

// The account is held to stricter rules than the action: no double quote, and valid UTF-8. The
// fixed status 200 only completes the line.
void checkLogLine(const Request &request, const ViewerService::LogFields &fields) {
    fuzzRequire(
        fields.action.size() <= 40 && isPrintable(fields.action) && isPrintable(fields.account) &&
            fields.account.find('"') == std::string::npos &&
            QByteArrayView(fields.account.data(), qsizetype(fields.account.size())).isValidUtf8(),
        "the log shows a printable action and account name", [&] { return show(request.body); });
    // Method and path go in raw, control characters included, so format itself has to make them
    // printable.
    const std::string line =
        RequestLog::format(request.method, request.path, fields.action, fields.account, 200);
    fuzzRequire(isPrintable(line), "a log entry is one line of printable text",
                [&] { return show(line); });
}

// Built on the first call and shared by all inputs. Beside the two published files it holds things
// that must be refused: a sub-folder with a file, a file one level up, a symbolic link and a FIFO.
const std::string &updateFolderPath() {
    static const std::string path = [] {
        const QString folder = fuzzScratchFolder() + QStringLiteral("/updates");
        QDir().mkpath(folder + QStringLiteral("/sub"));
        const auto write = [&](const QString &name, const std::string &content) {
            QFile file(folder + u'/' + name);
            fuzzRequire(file.open(QIODevice::WriteOnly) &&
                            file.write(content.data(), qint64(content.size())) ==
                                qint64(content.size()),
                        "the update folder can be made");
        };
        write(QStringLiteral("updater.info"), updateInfo);
        write(QStringLiteral("vantiro-viewer"), updateProgram);
        write(QStringLiteral("sub/inner"), "inside a sub-folder");
        write(QStringLiteral("../outside"), "beside the folder");
        const QByteArray native = QFile::encodeName(folder);
        // The link leads to a published file, so it must be refused for being a link, not for its
        // target. The FIFO has no writer, so a reader that opened it in blocking mode would hang.
        fuzzRequire(::symlink("updater.info", (native + "/link").constData()) == 0 &&
                        ::mkfifo((native + "/fifo").constData(), 0600) == 0,
                    "the update folder can be made");
        return native.toStdString();
    }();
    return path;
}

// The name must match exactly: "sub/../updater.info" leads to a published file but must still give
// nothing.
void checkUpdateFile(const PublishedFiles &folder, const std::string &name) {
    const std::optional<std::string> content = folder.read(name);
    const auto shown = [&] { return show(name); };
    if (name == "updater.info" || name == "vantiro-viewer") {
        fuzzRequire(content == (name == "updater.info" ? updateInfo : updateProgram),
                    "a published file is served as it is", shown);
        return;
    }
    fuzzRequire(!content, "only regular files directly in the update folder are served", shown);
    const std::string type = PublishedFiles::contentType(name);
    fuzzRequire(type == "text/plain" || type == "application/octet-stream",
                "a content type is known", shown);
}

// Refusing the text is a valid outcome. Once it is accepted, its lines are split again here and
// each entry is checked against the table; the skipping of blank lines and '#' lines has to agree
// with parseText.
void checkAccountsFile(const std::string &text) {
    Accounts accounts;
    try {
        accounts = Accounts::parseText(text, "fuzz");
    } catch (const AccountsError &) {
        return;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // This stands outside the try block, so an exception for a line of an accepted file ends
        // the run.
        const Account entry = Accounts::parseEntry(line); // accepted with the file
        fuzzRequire(!entry.name.empty() &&
                        (!entry.sites || (*entry.sites >= 0 && *entry.sites <= Accounts::maxSites)),
                    "an accepted account has a name and a possible number of sites",
                    [&] { return show(line); });
        // Both calls must give the same account, and the null test rules out that they agree only
        // because neither found one. A name given twice with different passwords would fail here,
        // so such a file must not be accepted.
        fuzzRequire(accounts.authenticate(entry.name, entry.password) ==
                            accounts.find(entry.name) &&
                        accounts.find(entry.name) != nullptr,
                    "an accepted account logs in with its password", [&] { return show(line); });
    }
}

// Empty lines become empty arguments, but a final newline adds none: "a\n\nb\n" gives "a", "" and
// "b". For a last line without a newline, std::min turns npos into the text's end.
void checkOptions(const std::string &text) {
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    try {
        const ServerOptions options = ServerOptions::parse(arguments);
        // A status of 0 is allowed beside the range 200 to 599. Refused options end in the catch
        // below, which is as valid an outcome as accepted ones.
        fuzzRequire(options.port >= 0 && options.port <= 65535 && options.sessionIdleSeconds >= 1 &&
                        options.largeSites >= 1 && options.largeRows >= 1 && options.delayMs >= 0 &&
                        (options.status == 0 || (options.status >= 200 && options.status <= 599)),
                    "accepted options are in their ranges", [&] { return show(text); });
    } catch (const OptionsError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzApplication(FuzzApplication::Core);
    // Making the folder here keeps its cost out of the first input and shows a failure to make it
    // before any input runs.
    updateFolderPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Request request = requestOf(std::string_view(reinterpret_cast<const char *>(data), size));
    // A new service for each input, so a login or logout in one cannot change the result of the
    // next and a failing input can be repeated alone.
    Service service;
    request.body =
        replaced(replaced(request.body, "SESSION", service.live()), "EXPIRED", service.expired());

    // The body is posted whatever the method and path say, so an input need not guess the viewer
    // path to reach the service. This comes after the replacement, as checkResponse compares
    // against the real identifiers.
    checkResponse(service.viewer().post(request.body), request.body, service);
    if (request.path == viewerPath && request.method != "POST")
        checkResponse(service.viewer().wrongMethod(), request.body, service);
    const bool viewerPost = request.method == "POST" && request.path == viewerPath;
    // Requests that are not a POST to the viewer are logged with "-" and no account. The second
    // call below describes the body in any case, so that code is reached by any input.
    checkLogLine(request, viewerPost ? ViewerService::describe(request.body)
                                     : ViewerService::LogFields{"-", {}});
    checkLogLine(request, ViewerService::describe(request.body));

    const PublishedFiles folder(updateFolderPath());
    // The whole path is tried as a name first, so a path with its leading slash must be refused,
    // while "GET updater.info" reaches the file directly.
    checkUpdateFile(folder, request.path);
    // The prefix is nine characters long: "/desktop/updater.info" becomes "updater.info", and
    // "/desktop/" alone becomes the empty name, which must not be served.
    if (request.path.starts_with("/desktop/"))
        checkUpdateFile(folder, request.path.substr(9));
    checkAccountsFile(request.body);
    checkOptions(request.body);
    return 0;
}
