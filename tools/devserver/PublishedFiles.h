#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The folder whose files the service publishes under "/desktop/": the update information
// file, the files it lists and their signatures. Only regular files directly in the folder
// are served; symbolic links, sub-folders and names with "/" or ".." are not.
class PublishedFiles {
public:
    explicit PublishedFiles(std::filesystem::path folder);

    static bool isAcceptableName(std::string_view name);
    // The file's bytes, or nothing when there is no such file to serve.
    std::optional<std::string> read(std::string_view name) const;
    // The content type a file is served with.
    static std::string contentType(std::string_view name);

private:
    std::filesystem::path m_folder;
};
