// Stands in for the program in the hand-over tests. Started with arguments (as after an
// update), it appends "started" and its arguments as one line to "events.txt" in its own
// folder and ends. Started without, it runs until its standard input closes.

#include <cstdio>
#include <string>

int main(int argc, char *argv[]) {
    if (argc < 2) {
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    const std::string self = argv[0];
    const std::string::size_type slash = self.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : self.substr(0, slash);
    std::FILE *events = std::fopen((folder + "/events.txt").c_str(), "a");
    if (!events)
        return 1;
    std::string line = "started";
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    std::fprintf(events, "%s\n", line.c_str());
    std::fclose(events);
    return 0;
}
