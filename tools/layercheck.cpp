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

// A family of system headers, named in the rules like a folder: the headers it holds
// (a name, or a prefix ending in '*'; compared without regard to case, as the Windows
// headers are spelt either way) and why it belongs where it does.
struct Family {
    std::vector<std::string> patterns;
    std::string why;
};

struct Table {
    std::map<std::string, Rule> rules;  // by folder, or by file ("forms/profile.cpp")
    std::map<std::string, Family> families;
};

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

bool matches(const std::string& pattern, const std::string& header) {
    if (!pattern.empty() && pattern.back() == '*')
        return header.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
    return lower(pattern) == lower(header);
}

std::vector<std::string> wordsOf(const std::string& rest) {
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == ' ' || rest[i] == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += rest[i];
        }
    }
    return words;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// One rule a line, "folder: names" or "folder/file: names"; a line "headers NAME:
// patterns" defines a family of system headers. The comment lines above a line are its
// reason. Without a family of its own, "toolkit" is the Qt headers (<Q...>).
Table readTable(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the layering table " + path.string());
    Table table;
    table.families["toolkit"] = {{"Q*"}, "The toolkit's headers."};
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
                                     ": expected 'folder: folders' or 'headers NAME: headers'");
        const std::string key = trim(line.substr(0, colon));
        const auto words = wordsOf(line.substr(colon + 1));
        if (key.rfind("headers ", 0) == 0) {
            const std::string name = trim(key.substr(8));
            if (name.empty() || words.empty())
                throw std::runtime_error(path.string() + ":" + std::to_string(number) +
                                         ": a family of headers needs a name and its headers");
            table.families[name] = {words, why};
        } else {
            table.rules[key] = {std::set<std::string>(words.begin(), words.end()), why};
        }
        why.clear();
    }
    return table;
}

std::string listOf(const std::set<std::string>& s) {
    if (s.empty()) return "nothing else";
    std::string out;
    for (const auto& w : s) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

std::vector<Violation> check(const std::filesystem::path& rulesPath, const std::filesystem::path& root) {
    const Table table = readTable(rulesPath);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    // The family a system header belongs to, if any: the first whose patterns match.
    auto familyOf = [&](const std::string& header) -> const std::pair<const std::string, Family>* {
        for (const auto& f : table.families)
            for (const auto& p : f.second.patterns)
                if (matches(p, header)) return &f;
        return nullptr;
    };

    std::vector<Violation> found;
    // A rule for one file that is not there any more would tell of a structure that is gone.
    for (const auto& r : table.rules)
        if (r.first.find('/') != std::string::npos && !std::filesystem::is_regular_file(root / r.first))
            found.push_back(
                {r.first, 0, "the layering table has a rule for this file, which does not exist"});
    for (const auto& file : files) {
        const std::string rel = std::filesystem::relative(file, root).generic_string();
        const auto slash = rel.find('/');
        if (slash == std::string::npos) {
            found.push_back({rel, 0, "a source outside any folder of the table"});
            continue;
        }
        const std::string folder = rel.substr(0, slash);
        const auto rule = table.rules.find(folder);
        if (rule == table.rules.end()) {
            found.push_back({rel, 0, "folder '" + folder + "' has no rule in the layering table"});
            continue;
        }
        // A file of its own in the table may include what its rule adds to its folder's.
        std::set<std::string> allowed = rule->second.allowed;
        std::string why = rule->second.why;
        if (const auto own = table.rules.find(rel); own != table.rules.end()) {
            allowed.insert(own->second.allowed.begin(), own->second.allowed.end());
            why += (why.empty() ? "" : " ") + own->second.why;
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
            std::string needs, family;
            if (target[0] == '"') {
                const auto close = target.find('"', 1);
                const std::string name =
                    target.substr(1, close == std::string::npos ? std::string::npos : close - 1);
                const auto s = name.find('/');
                if (s == std::string::npos) continue;  // a header beside this one
                needs = name.substr(0, s);
                if (needs == folder) continue;
            } else if (target[0] == '<') {
                const auto close = target.find('>');
                const auto* f =
                    familyOf(target.substr(1, close == std::string::npos ? std::string::npos : close - 1));
                if (!f) continue;  // the language's own headers go everywhere
                needs = f->first;
                family = ", one of the " + f->first + " headers (" + f->second.why + "),";
            } else {
                continue;
            }
            if (allowed.count(needs)) continue;
            found.push_back({rel, number,
                             "includes " + target + (family.empty() ? "," : family) + " but '" + folder +
                                 "' may include only: " + listOf(allowed) + " (" + why + ")"});
        }
    }
    return found;
}

}  // namespace layercheck
