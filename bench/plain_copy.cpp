// The copy reference of the benchmark: copies the files named in a list (one
// name per line, relative to SOURCE) into DESTINATION with CopyFileA, nothing
// else. Like setup.exe it asks first and reports at the end with a message
// box, so the bench driver times it the same way: from the answer Yes to the
// appearance of the final box ("Copied N files" or "Copy failed: NAME").
//
// Usage: plain_copy.exe LIST SOURCE DESTINATION   (folders without a final
// backslash, which would escape a closing double quote)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::vector<std::string> names;
    if (FILE* list = std::fopen(argv[1], "rb")) {
        char line[1024];
        while (std::fgets(line, sizeof line, list)) {
            std::string name = line;
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
            if (!name.empty()) names.push_back(name);
        }
        std::fclose(list);
    }
    const std::string source = std::string(argv[2]) + "\\",
                      destination = std::string(argv[3]) + "\\";
    if (MessageBoxA(nullptr, ("Copy " + std::to_string(names.size()) + " files?").c_str(),
                    "Plain copy", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 1;
    std::string report = "Copied " + std::to_string(names.size()) + " files";
    for (const std::string& name : names) {
        if (!CopyFileA((source + name).c_str(), (destination + name).c_str(), FALSE)) {
            report = "Copy failed: " + name;
            break;
        }
    }
    MessageBoxA(nullptr, report.c_str(), "Plain copy", MB_YESNO | MB_ICONQUESTION);
    return 0;
}
