/*
 * Turns the command-line arguments into a ServerOptions value and holds the help text. parse()
 * walks the list once, splits off an inline value, and lets the matching branch fetch a value
 * through takeValue() or refuse one through noValue(); toNumber() checks the numeric ones. The
 * first bad argument ends parsing with an OptionsError, so a caller gets a complete set of options
 * or none. Options not given keep the defaults of the struct.
 */
#include "ServerOptions.h"

#include <charconv>

namespace {

// Both bounds are inclusive. Number is deduced from low and high, so they must have the same type,
// which is also the type parsed and returned.
template <typename Number>
Number toNumber(const std::string &option, const std::string &text, Number low, Number high) {
    Number value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a decimal number: "80x" stops before the end, and "+80" or " 80" does
    // not parse. The ec test matters for overflow, where from_chars leaves value at 0: without it,
    // 99999999999 would pass as port 0.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low ||
        value > high)
        throw OptionsError(option + " needs a number from " + std::to_string(low) + " to " +
                           std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

} // namespace

// Reading starts at index 0, so the list must not include the program name. A repeated option
// overwrites its earlier value, except --account, which adds to a list. Help does not stop the
// loop: a bad argument after --help still throws.
ServerOptions ServerOptions::parse(const std::vector<std::string> &arguments) {
    ServerOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::string value;
        bool hasInlineValue = false;
        // Splits at the first '=' only, so "--log-file=a=b" gives the value "a=b". The "--" test
        // keeps "-h=1" whole, and it then ends as an unknown option.
        if (const size_t eq = option.find('=');
            option.starts_with("--") && eq != std::string::npos) {
            value = option.substr(eq + 1);
            option.resize(eq);
            hasInlineValue = true;
        }
        // Moves i past the argument it takes, so call it only once per option. The next argument
        // is taken whatever it looks like: "--host --port" sets the host to "--port". An inline
        // value may be empty, as in "--host=".
        auto takeValue = [&]() -> std::string {
            if (hasInlineValue)
                return value;
            if (i + 1 >= arguments.size())
                throw OptionsError(option + " needs a value");
            return arguments[++i];
        };
        // Without this check "--cut-bodies=no" would switch the option on.
        auto noValue = [&]() {
            if (hasInlineValue)
                throw OptionsError(option + " takes no value");
        };

        if (option == "--help" || option == "-h") {
            noValue();
            options.help = true;
        } else if (option == "--host") {
            options.host = takeValue();
        } else if (option == "--port") {
            options.port = toNumber(option, takeValue(), 0, 65535);
        } else if (option == "--accounts") {
            options.accountsFile = takeValue();
        } else if (option == "--account") {
            options.accounts.push_back(takeValue());
        } else if (option == "--session-idle") {
            options.sessionIdleSeconds = toNumber(option, takeValue(), 1, 365 * 24 * 3600);
        } else if (option == "--update-dir") {
            options.updateDir = takeValue();
        } else if (option == "--large-account") {
            options.largeAccount = takeValue();
        } else if (option == "--large-sites") {
            options.largeSites = toNumber(option, takeValue(), 1, 100000);
        } else if (option == "--large-rows") {
            options.largeRows = toNumber(option, takeValue(), 1, 1000);
        } else if (option == "--delay-ms") {
            options.delayMs = toNumber(option, takeValue(), 0, 600000);
        } else if (option == "--status") {
            // 0 is outside the accepted range, so it can only be the default and keeps its meaning
            // of no forced status.
            options.status = toNumber(option, takeValue(), 200, 599);
        } else if (option == "--cut-bodies") {
            noValue();
            options.cutBodies = true;
        } else if (option == "--history-demo") {
            noValue();
            options.historyDemo = true;
        } else if (option == "--silent-from") {
            // The LL bounds make toNumber() work in long long; the upper one does not fit a 32-bit
            // int.
            options.silentFrom = toNumber(option, takeValue(), 0LL, 4102444800LL);
        } else if (option == "--log-file") {
            options.logFile = takeValue();
        } else {
            // Stray words without a dash end here too, since there are no positional arguments.
            throw OptionsError("unknown option \"" + option + "\" (see --help)");
        }
    }
    return options;
}

std::string ServerOptions::usage() {
    return R"(Usage: vantiro-devserver [options]

The reference service of Vantiro Viewer: answers the desktop client's login, report and
logout requests at POST /desktop/viewerv0.php and publishes update files at
GET /desktop/<name>. Prints "listening on HOST:PORT" once it accepts connections.

Options:
  --host ADDRESS          address to listen on (default 127.0.0.1)
  --port N                port to listen on; 0 takes any free port (default 8080)
  --accounts FILE         accounts file (see below)
  --account ENTRY         one more account, written like a line of the accounts file
                          (may be repeated)
  --session-idle SECONDS  a session ends after this long without a report (default 1800)
  --update-dir DIR        folder whose regular files are served at /desktop/<name>
                          (updater.info, the files it lists, their .minisig signatures)
  --large-account NAME    give this account a large report, for benchmarks
  --large-sites N         number of sites of the large report (default 2000)
  --large-rows N          rows per site of the large report (default 25)
  --delay-ms N            wait N milliseconds before every response
  --status N              answer every request with HTTP status N (200 to 599); the body
                          stays that of the normal answer (none for 204 and 304)
  --cut-bodies            declare the full Content-Length but close the connection after
                          half of the body
  --history-demo          "Today" and "Yesterday" follow the clock through a day of
                          traffic, so that the client's trends show something
  --silent-from TIME      with --history-demo, the first site stops counting at TIME
                          (seconds since 1970), as when its tracking breaks
  --log-file FILE         also append the request log lines to FILE
  -h, --help              show this text

Accounts: without --accounts and --account there is one account, "demo" with the password
"demo". An accounts file is UTF-8 text with one account a line:
  name:password          the standard demo report (5 sites)
  name:password:sites    a report with that many sites (0 to 100000)
A backslash takes the next character literally ("\:" is a colon, "\\" a backslash).
Empty lines and lines beginning with "#" are skipped; nothing is trimmed. Names and
passwords are compared byte for byte in windows-1252, the code page of the client.

Every request is logged on standard error, one line each: time, method, path, action,
account name and status. Passwords and session identifiers are never logged.
)";
}
