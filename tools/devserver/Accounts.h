#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// An accounts file or account flag that cannot be used; the text names the place.
class AccountsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One account of the service. Name and password are windows-1252 bytes, as the client sends
// them; `sites` is the number of sites in its report, or nothing for the standard demo report.
struct Account {
    std::string name;
    std::string password;
    std::optional<int> sites;
};

// The accounts the service knows.
//
// Accounts file: UTF-8 text, one account a line, "name:password" or "name:password:sites".
// A backslash takes the character after it literally ("\:" for a colon, "\\" for a backslash).
// Nothing is trimmed; a carriage return at a line end is dropped. Empty lines and lines that
// begin with "#" are skipped. `sites` is a decimal number from 0 to 100000. Names and passwords
// must be representable in windows-1252, and a name must not be empty or appear twice.
class Accounts {
public:
    static constexpr int maxSites = 100000;

    // One account from "name:password[:sites]" (UTF-8). Throws AccountsError.
    static Account parseEntry(std::string_view utf8);
    // All accounts of an accounts file's text; errors name `source` and the line number.
    static Accounts parseText(std::string_view text, const std::string &source);
    // Reads an accounts file. Throws AccountsError.
    static Accounts load(const std::string &path);

    // Throws AccountsError when an account of that name exists already.
    void add(Account account);
    void merge(const Accounts &other);

    bool empty() const { return m_accounts.empty(); }
    const Account *find(std::string_view name) const;
    // The account when name and password match exactly, byte for byte; nullptr otherwise.
    const Account *authenticate(std::string_view name, std::string_view password) const;

private:
    std::vector<Account> m_accounts;
};
