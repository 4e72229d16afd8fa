#include "layercheck.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

namespace layercheck {
namespace {

struct Rule {
    std::set<std::string> allowed;
    std::string why;  // the sentence above the rule
};

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::map<std::string, Rule> readRules(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the layering table " + path.string());
    std::map<std::string, Rule> rules;
    std::string line, why;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        if (line.empty()) {
            why.clear();
            continue;
        }
        if (line[0] == '#') {
            why += (why.empty() ? "" : " ") + trim(line.substr(1));
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            throw std::runtime_error(path.string() + ":" + std::to_string(number) +
                                     ": expected 'folder: folders'");
        Rule rule;
        rule.why = why;
        std::string rest = line.substr(colon + 1), word;
        for (size_t i = 0; i <= rest.size(); ++i) {
            if (i == rest.size() || rest[i] == ' ' || rest[i] == '\t') {
                if (!word.empty()) rule.allowed.insert(word);
                word.clear();
            } else {
                word += rest[i];
            }
        }
        rules[trim(line.substr(0, colon))] = rule;
        why.clear();
    }
    return rules;
}

std::string listOf(const std::set<std::string>& s) {
    if (s.empty()) return "nothing else";
    std::string out;
    for (const auto& w : s) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

std::vector<Violation> check(const std::filesystem::path& rulesPath, const std::filesystem::path& root) {
    const auto rules = readRules(rulesPath);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    std::vector<Violation> found;
    for (const auto& file : files) {
        const std::string rel = std::filesystem::relative(file, root).generic_string();
        const auto slash = rel.find('/');
        if (slash == std::string::npos) {
            found.push_back({rel, 0, "a source outside any folder of the table"});
            continue;
        }
        const std::string folder = rel.substr(0, slash);
        const auto rule = rules.find(folder);
        if (rule == rules.end()) {
            found.push_back({rel, 0, "folder '" + folder + "' has no rule in the layering table"});
            continue;
        }
        std::ifstream in(file);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            const std::string t = trim(line);
            if (t.rfind("#include", 0) != 0) continue;
            const std::string target = trim(t.substr(8));
            if (target.size() < 3) continue;
            std::string needs;
            if (target[0] == '"') {
                const auto close = target.find('"', 1);
                const std::string name =
                    target.substr(1, close == std::string::npos ? std::string::npos : close - 1);
                const auto s = name.find('/');
                if (s == std::string::npos) continue;  // a header beside this one
                needs = name.substr(0, s);
                if (needs == folder) continue;
            } else if (target[0] == '<' && target[1] == 'Q') {
                needs = "toolkit";
            } else {
                continue;
            }
            if (rule->second.allowed.count(needs)) continue;
            found.push_back({rel, number,
                             "includes " + target + ", but '" + folder + "' may include only: " +
                                 listOf(rule->second.allowed) + " (" + rule->second.why + ")"});
        }
    }
    return found;
}

}  // namespace layercheck
