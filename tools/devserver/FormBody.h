#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A request body that cannot be read; the text is meant for the client.
class FormBodyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The fields of a form-encoded request body: name=value pairs, each introduced by "&" (an
// empty piece between two "&" is skipped). Values are percent-decoded to their bytes; names
// are taken as they stand.
class FormBody {
public:
    // Throws FormBodyError for an empty body, a piece without "=", a field given twice or a
    // value with a bad percent escape.
    static FormBody parse(std::string_view body);

    std::optional<std::string> value(std::string_view name) const;
    // The value of a field that must be present; throws FormBodyError when it is missing.
    const std::string &required(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};
