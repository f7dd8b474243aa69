/*
 * Turns account entries into a list that is searched by name from front to back. An accounts file
 * goes from load through parseText to parseEntry, which splits a line into fields and converts
 * name and password to windows-1252, and then to add, which refuses a name already in the list.
 * Each failure is thrown as an AccountsError, and parseText puts the source and line number in
 * front of it.
 */
#include "Accounts.h"

#include "Windows1252.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// Splits at colons and undoes the escapes in the same pass, since afterwards an escaped colon
// would look like a separator: "a\:b:c" gives "a:b" and "c". The list starts with one empty field,
// so an empty entry still yields one, and a trailing colon adds an empty last field.
std::vector<std::string> splitFields(std::string_view entry) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == '\\') {
            if (i + 1 == entry.size())
                throw AccountsError("a backslash at the end of the entry");
            fields.back() += entry[++i];
        } else if (c == ':') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string toWindows1252(const std::string &utf8, const char *what) {
    std::optional<std::string> bytes = Windows1252::fromUtf8(utf8);
    if (!bytes)
        throw AccountsError(std::string("the ") + what +
                            " is not UTF-8 text that windows-1252 can represent");
    return *bytes;
}

} // namespace

Account Accounts::parseEntry(std::string_view utf8) {
    const std::vector<std::string> fields = splitFields(utf8);
    if (fields.size() < 2 || fields.size() > 3)
        throw AccountsError("expected name:password or name:password:sites");
    Account account;
    account.name = toWindows1252(fields[0], "account name");
    account.password = toWindows1252(fields[1], "password");
    if (account.name.empty())
        throw AccountsError("the account name is empty");
    if (fields.size() == 3) {
        const std::string &text = fields[2];
        int sites = -1;
        // Parsing stops at the first character that is not a digit, so "12x" is caught by
        // comparing end with the end of the text, and a number too large for int by ec. An empty
        // third field, as in "name:password:", is an error and does not mean the standard report.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), sites);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || sites < 0 ||
            sites > maxSites)
            throw AccountsError("the number of sites must be a number from 0 to " +
                                std::to_string(maxSites));
        account.sites = sites;
    }
    return account;
}

Accounts Accounts::parseText(std::string_view text, const std::string &source) {
    Accounts accounts;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // After a last line without a newline this is one past the end of the text, which ends the
        // loop just as well.
        start = end + 1;
        ++lineNumber;
        // Comes before the test for an empty line, so that a blank line ending in CR LF is skipped
        // too.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // The try covers add as well as parseEntry, so a duplicate name is also reported with its
        // line number.
        try {
            accounts.add(parseEntry(line));
        } catch (const AccountsError &e) {
            throw AccountsError(source + ":" + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    return accounts;
}

Accounts Accounts::load(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw AccountsError(path + ": cannot open the accounts file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw AccountsError(path + ": cannot read the accounts file");
    return parseText(text.str(), path);
}

void Accounts::add(Account account) {
    if (find(account.name))
        throw AccountsError("the account \"" + Windows1252::toUtf8(account.name) +
                            "\" is given twice");
    m_accounts.push_back(std::move(account));
}

// Accounts are added one at a time: when a name clashes, the ones before it stay in this list.
void Accounts::merge(const Accounts &other) {
    for (const Account &account : other.m_accounts)
        add(account);
}

// The pointer leads into the vector, so a later add or merge can invalidate it.
const Account *Accounts::find(std::string_view name) const {
    const auto it = std::find_if(m_accounts.begin(), m_accounts.end(),
                                 [name](const Account &a) { return a.name == name; });
    return it == m_accounts.end() ? nullptr : &*it;
}

const Account *Accounts::authenticate(std::string_view name, std::string_view password) const {
    const Account *account = find(name);
    return account && account->password == password ? account : nullptr;
}
